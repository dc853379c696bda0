// The main window as users see it: the built program on a private Xvfb, in the
// desktop's light theme and in a dark one (a KDE colour scheme, read by Qt's
// own KDE theme), at scale 1 and 2. The pictures are kept in the build folder.

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtTest/QtTest>

#include "support/WindowShots.h"
#include "support/X11Windows.h"
#include "support/XvfbServer.h"

#include <sys/prctl.h>

namespace {

// Breeze Dark's main colours, as a dark KDE desktop keeps them.
const char *const darkScheme = "[Colors:Window]\n"
                               "BackgroundNormal=49,54,59\n"
                               "ForegroundNormal=239,240,241\n"
                               "[Colors:View]\n"
                               "BackgroundNormal=35,38,41\n"
                               "ForegroundNormal=239,240,241\n"
                               "[Colors:Button]\n"
                               "BackgroundNormal=49,54,59\n"
                               "ForegroundNormal=239,240,241\n"
                               "[Colors:Selection]\n"
                               "BackgroundNormal=61,174,233\n"
                               "ForegroundNormal=239,240,241\n"
                               "[Colors:Tooltip]\n"
                               "BackgroundNormal=49,54,59\n"
                               "ForegroundNormal=239,240,241\n";

} // namespace

class ScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void mainWindow_data();
    void mainWindow();
};

void ScreenshotTest::mainWindow_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("scale");
    QTest::newRow("light-1x") << false << 1;
    QTest::newRow("light-2x") << false << 2;
    QTest::newRow("dark-1x") << true << 1;
    QTest::newRow("dark-2x") << true << 2;
}

void ScreenshotTest::mainWindow()
{
    QFETCH(bool, dark);
    QFETCH(int, scale);
    QTemporaryDir config;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    if (dark) {
        QFile globals(config.filePath(QStringLiteral("kdeglobals")));
        QVERIFY(globals.open(QIODevice::WriteOnly));
        globals.write(darkScheme);
        globals.close();
        environment.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("kde"));
        environment.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
        environment.insert(QStringLiteral("KDE_FULL_SESSION"), QStringLiteral("true"));
    }
    QProcess program;
    // Ended whichever way the row is left.
    const auto end = qScopeGuard([&program] {
        program.terminate();
        if (!program.waitForFinished(5000)) {
            program.kill();
            program.waitForFinished(5000);
        }
    });
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    program.start(QStringLiteral(TALVEX_BINARY), QStringList());
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

    const QList<WId> windows = waitForWindowsTitled(QStringLiteral("Talvex"), program, 30000);
    QVERIFY2(!windows.isEmpty(), program.readAll().constData());

    // Painted when the text window's green is there.
    const QRgb orange = qRgb(243, 151, 12);
    const QRgb green = qRgb(168, 217, 170);
    const QImage shot = grabOncePainted(windows.first(), green, 100, QDeadlineTimer(20000));

    const QString name =
        QStringLiteral("talvex-%1-%2x.png").arg(QLatin1String(dark ? "dark" : "light")).arg(scale);
    const QString path = QDir(QStringLiteral(TALVEX_SHOT_DIR)).filePath(name);
    QVERIFY2(shot.save(path), qPrintable("cannot save " + path));
    qInfo("screenshot: %s", qPrintable(path));

    QCOMPARE(shot.size(), QSize(543, 420) * scale);
    const int pixels = shot.width() * shot.height();
    QVERIFY(countPixels(shot, orange) >= pixels / 50);
    QVERIFY(countPixels(shot, green) >= pixels / 100);
    QVERIFY(countPixels(shot, qRgb(206, 206, 206)) >= pixels / 100);
    // The buttons the table leaves to the desktop show its theme: dark faces
    // only in the dark shots.
    int darkPixels = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            darkPixels += qGray(shot.pixel(x, y)) < 90;
    qInfo("dark pixels: %d of %d", darkPixels, pixels);
    QCOMPARE(darkPixels > pixels / 20, dark);
}

int main(int argc, char **argv)
{
    // Torn down last, after every X client here has disconnected. Large
    // enough for the window at scale 2.
    XvfbServer xvfb;
    std::string display;
    std::string error;
    if (!xvfb.start(std::string(TALVEX_SHOT_DIR) + "/screenshots-xvfb.log", &display, &error,
                    "1600x1200x24")) {
        std::fprintf(stderr, "FAIL!  : cannot start Xvfb: %s\n", error.c_str());
        return 1;
    }
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QGuiApplication app(argc, argv);
    ScreenshotTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenshots.moc"
