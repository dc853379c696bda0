#include "app/CommandLine.h"
#include "app/TalvexApplication.h"
#include "app/Unit1.h"
#include "automation/Session.h"
#include "info/Unit2.h"
#include "platform/MemoryReuse.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    using namespace talvex;
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    // Help, version and mistakes are answered before anything needs a display.
    const StartChoice start = readCommandLine(arguments);
    if (!start.openWindow)
        return start.exitCode;
    startAgainWithHugePages(argv);
    if (const QString refused = enterStartFolder(start); !refused.isEmpty()) {
        std::fprintf(stderr, "%s\n", refused.toLocal8Bit().constData());
        return 1;
    }
    takeX11OnWaylandSession(start);
    if (const QString missing = missingDisplay(start); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", missing.toLocal8Bit().constData());
        return 1;
    }

    keepFreedMemoryForReuse();
    TalvexApplication application(argc, argv);
    application.setUp();

    TForm1 mainWindow;
    Form1 = &mainWindow;
    // A window of the main window's: it stays above it and does not keep the
    // program alive once the main window has closed.
    TAboutBox aboutBox(&mainWindow);
    AboutBox = &aboutBox;

    mainWindow.showCentred();
    const int exitCode = application.exec();

    LastCountText.clear();
    WordApp = {};
    automation::shutdownSession();
    AboutBox = nullptr;
    Form1 = nullptr;
    return exitCode;
}
