#include "app/TalvexApplication.h"
#include "app/Unit1.h"

#include <QFont>
#include <QScreen>
#include <QStyle>

int main(int argc, char *argv[])
{
    TalvexApplication application(argc, argv);
    // Only the name: a display name would be appended to every dialog's title.
    application.setApplicationName(QStringLiteral("Talvex"));
    // Fusion honours the control colours on every desktop theme.
    QApplication::setStyle(QStringLiteral("Fusion"));
    // The window's captions were fitted to a narrow sans serif; fontconfig's
    // default stand-in is much wider and would cut them off.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));

    TForm1 mainWindow;
    Form1 = &mainWindow;

    const QRect screen = mainWindow.screen()->availableGeometry();
    mainWindow.move(screen.center() - mainWindow.rect().center());
    mainWindow.show();
    const int exitCode = application.exec();

    LastCountText.clear();
    Form1 = nullptr;
    return exitCode;
}
