#include "app/TalvexApplication.h"
#include "app/Unit1.h"
#include "automation/Session.h"
#include "info/Unit2.h"

#include <QScreen>

int main(int argc, char *argv[])
{
    using namespace talvex;
    TalvexApplication application(argc, argv);
    application.setUp();

    TForm1 mainWindow;
    Form1 = &mainWindow;
    // A window of the main window's: it stays above it and does not keep the
    // program alive once the main window has closed.
    TAboutBox aboutBox(&mainWindow);
    AboutBox = &aboutBox;

    const QRect screen = mainWindow.screen()->availableGeometry();
    mainWindow.move(screen.center() - mainWindow.rect().center());
    mainWindow.show();
    const int exitCode = application.exec();

    LastCountText.clear();
    WordApp = {};
    automation::shutdownSession();
    AboutBox = nullptr;
    Form1 = nullptr;
    return exitCode;
}
