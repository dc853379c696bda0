#pragma once

// A test program's main(): the application set up exactly as the program sets
// itself up (names, the toolkit's German texts, style, fonts), so that window
// tests see the production look.

#include "app/TalvexApplication.h"

#include <QTest>

#include <functional>

namespace talvex {

// Runs the test object's functions; `afterwards` runs while the application
// still exists.
template <typename Test>
int runTest(int argc, char *argv[], const std::function<void()> &afterwards = {})
{
    TalvexApplication application(argc, argv);
    application.setUp();
    Test test;
    const int result = QTest::qExec(&test, argc, argv);
    if (afterwards)
        afterwards();
    return result;
}

} // namespace talvex

#define TALVEX_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        return talvex::runTest<TestObject>(argc, argv);                                            \
    }
