#pragma once

// The main window as a test gets it: the unit's shared state as a fresh
// process has it, the window made, set up by the test, shown and exposed.

#include "app/Unit1.h"

#include <QTest>

#include <functional>
#include <memory>

namespace talvex {

inline void resetSharedState()
{
    StopState = Stop::None;
    NameCount = 0;
    LastCountText.clear();
    WordSessionOpen = 0;
    WordApp = {};
    MemoMouseY = 0;
}

// Null when the window does not reach the screen; `prepare` runs before it is shown.
inline std::unique_ptr<TForm1> shownForm1(const std::function<void(TForm1 &)> &prepare = {})
{
    resetSharedState();
    auto form = std::make_unique<TForm1>();
    if (prepare)
        prepare(*form);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

} // namespace talvex
