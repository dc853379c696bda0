#pragma once

// Shared by the benchmarks that run the main window on a private Xvfb: the
// dialogs answered, the application set up as the program sets it up.

#include "app/TalvexApplication.h"
#include "app/Unit1.h"
#include "platform/MemoryReuse.h"
#include "platform/widgets/MessageDialogs.h"
#include "support/XvfbServer.h"

#include <QApplication>

#include <memory>

namespace bench {

// Answers every dialog with OK.
class AnsweringDialogs : public talvex::MessageDialogs
{
public:
    AnsweringDialogs() { talvex::setMessageDialogs(this); }
    ~AnsweringDialogs() override { talvex::setMessageDialogs(nullptr); }

    talvex::DialogAnswer show(talvex::DialogKind, const QString &, talvex::DialogButtons) override
    {
        return talvex::DialogAnswer::Ok;
    }
};

// The program's main window, shown and painted on an Xvfb of its own.
class BenchWindow
{
public:
    // False when Xvfb cannot start.
    bool start(int &argc, char **argv, const char *xvfbLog)
    {
        talvex::startAgainWithHugePages(argv); // as the program's start does
        if (!m_xvfb.startForThisProcess(xvfbLog))
            return false;
        talvex::keepFreedMemoryForReuse(); // as the program's start does
        m_app = std::make_unique<talvex::TalvexApplication>(argc, argv);
        m_app->setApplicationName(QStringLiteral("Talvex"));
        QApplication::setStyle(QStringLiteral("Fusion"));
        m_form = std::make_unique<talvex::TForm1>();
        m_form->show();
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        return true;
    }
    talvex::TForm1 &form() { return *m_form; }

private:
    XvfbServer m_xvfb;
    std::unique_ptr<talvex::TalvexApplication> m_app;
    AnsweringDialogs m_dialogs;
    std::unique_ptr<talvex::TForm1> m_form;
};

} // namespace bench
