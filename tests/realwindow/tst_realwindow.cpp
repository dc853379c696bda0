// The offscreen platform used by the other GUI tests renders into memory and
// can pass even when nothing ever reaches a screen. Here the real binary runs
// on its own Xvfb and a second, independent X client takes the picture, so it
// shows only what the X server really received from the program.

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtTest/QtTest>

#include "support/WindowShots.h"
#include "support/X11Windows.h"
#include "support/XvfbServer.h"

#include <sys/prctl.h>

class RealWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.terminate();
            if (!m_program.waitForFinished(5000)) {
                m_program.kill();
                m_program.waitForFinished(5000);
            }
        }
    }

    void mainWindowReachesTheScreen()
    {
        QString binary = qEnvironmentVariable("TALVEX_BINARY_OVERRIDE");
        if (binary.isEmpty())
            binary = QStringLiteral(TALVEX_BINARY);
        m_program.setProgram(binary);
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        m_program.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_program.start();
        QVERIFY2(m_program.waitForStarted(10000),
                 qPrintable(binary + ": " + m_program.errorString()));

        const QList<WId> windows = waitForWindowsTitled(QStringLiteral("Talvex"), m_program, 20000);
        QVERIFY2(
            m_program.state() == QProcess::Running,
            qPrintable(
                QStringLiteral("program ended early, exit code %1:\n").arg(m_program.exitCode()) +
                m_program.readAll()));
        QVERIFY2(!windows.isEmpty(), "no viewable top-level window titled \"Talvex\" within 20 s");
        QCOMPARE(windows.size(), 1);

        const QRgb orange = qRgb(243, 151, 12);
        const QRgb green = qRgb(168, 217, 170);
        const QImage shot = grabOncePainted(windows.first(), orange, 50, QDeadlineTimer(20000));

        const QString path =
            QDir(QStringLiteral(TALVEX_SHOT_DIR)).filePath(QStringLiteral("talvex-window.png"));
        QVERIFY2(shot.save(path), qPrintable("cannot save " + path));
        qInfo("screenshot: %s", qPrintable(path));

        QVERIFY2(
            shot.width() >= 400 && shot.height() >= 350,
            qPrintable(
                QStringLiteral("window too small: %1x%2").arg(shot.width()).arg(shot.height())));
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                colours.insert(shot.pixel(x, y) & 0xffffff);
        QVERIFY2(
            colours.size() >= 16,
            qPrintable(
                QStringLiteral("only %1 distinct colours, nothing drawn").arg(colours.size())));
        const int pixels = shot.width() * shot.height();
        QVERIFY2(countPixels(shot, orange) >= pixels / 50,
                 "too little of the orange window background");
        QVERIFY2(countPixels(shot, green) >= pixels / 100, "too little of the green text window");
        QVERIFY2(m_program.state() == QProcess::Running,
                 "program ended while its window was shown");
    }

private:
    QProcess m_program;
};

int main(int argc, char **argv)
{
    // Declared first so it is torn down last, after every X client here has disconnected.
    XvfbServer xvfb;
    if (!xvfb.startForThisProcess(std::string(TALVEX_SHOT_DIR) + "/xvfb.log"))
        return 1;

    QGuiApplication app(argc, argv);
    RealWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_realwindow.moc"
