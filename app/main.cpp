#include "app/TalvexApplication.h"
#include "app/Unit1.h"
#include "automation/Session.h"
#include "info/Unit2.h"

#include <QFont>
#include <QScreen>
#include <QStyle>

int main(int argc, char *argv[])
{
    TalvexApplication application(argc, argv);
    // Only the name: a display name would be appended to every dialog's title.
    application.setApplicationName(QStringLiteral("Talvex"));
    // Ties the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.talvex.Talvex"));
    application.installGermanToolkitTexts();
    // Fusion honours the control colours on every desktop theme.
    QApplication::setStyle(QStringLiteral("Fusion"));
    // The window's captions were fitted to a narrow sans serif; fontconfig's
    // default stand-in is much wider and would cut them off.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));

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
    talvex::automation::shutdownSession();
    AboutBox = nullptr;
    Form1 = nullptr;
    return exitCode;
}
