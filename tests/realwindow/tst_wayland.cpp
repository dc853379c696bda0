// Talvex on a Wayland session: a headless Weston of the test's own, with its
// XWayland, and the program started as a Wayland session starts it. The
// platform plugin the program loaded is read from its memory map.

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include "support/EndProcess.h"
#include "support/X11Windows.h"
#include "support/XvfbServer.h"

#include <sys/prctl.h>

namespace {

// Reads /proc/PID/maps of the running child in one go; an empty array when the file cannot be
// opened, which the callers treat as "plugin not loaded yet".
QByteArray memoryMap(const QProcess &process)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

} // namespace

// The Weston (or, failing XWayland, the Xvfb) started once in initTestCase serves both rows of
// platformTaken; the runtime folder holds Weston's socket and log.
class WaylandTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { endProcess(m_weston); }
    void platformTaken_data();
    void platformTaken();

private:
    QTemporaryDir m_runtime;
    QProcess m_weston;
    QString m_x11Display;
    // Declared last, so it is destroyed before the other members; it is started only when Weston
    // brings no XWayland.
    XvfbServer m_xvfb;
};

void WaylandTest::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    const QString log = m_runtime.filePath(QStringLiteral("weston.log"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    // Both are removed so that Weston comes up headless on its own socket rather than nesting in a
    // session of the user running the tests.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DISPLAY"));
    m_weston.setProcessEnvironment(environment);
    m_weston.setProcessChannelMode(QProcess::MergedChannels);
    m_weston.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_weston.start(QStringLiteral("weston"),
                   {QStringLiteral("--backend=headless-backend.so"),
                    QStringLiteral("--socket=talvex-wayland"), QStringLiteral("--xwayland"),
                    QStringLiteral("--idle-time=0"), QStringLiteral("--log=") + log});
    if (!m_weston.waitForStarted(10000))
        QSKIP(qPrintable(QStringLiteral("weston cannot start here: ") + m_weston.errorString()));

    // Ready once its socket is there; with XWayland, once that listens too.
    const QString socket = m_runtime.filePath(QStringLiteral("talvex-wayland"));
    const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
    QDeadlineTimer deadline(20000);
    QString logText;
    // Polls every 50 ms for up to 20 s, rereading the whole log each time; the loop also stops
    // early if Weston exits, and then the socket check below decides whether to skip.
    while (!deadline.hasExpired() && m_weston.state() == QProcess::Running) {
        QFile file(log);
        logText =
            file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
        const QRegularExpressionMatch match = listening.match(logText);
        // Both the socket and the XWayland line are needed to stop; with the socket alone the loop
        // runs on until the deadline, since XWayland may still announce itself.
        if (QFile::exists(socket) && match.hasMatch()) {
            // The captured group is the display name with its colon, as in ":1", ready to be used
            // as DISPLAY.
            m_x11Display = match.captured(1);
            break;
        }
        QTest::qWait(50);
    }
    if (!QFile::exists(socket))
        QSKIP(qPrintable(QStringLiteral("weston did not start here:\n") + logText +
                         QString::fromLocal8Bit(m_weston.readAll())));
    // Reached with the socket present but no XWayland line, either because XWayland never started
    // or because it did not announce itself within the 20 s.
    if (m_x11Display.isEmpty()) {
        // No XWayland here: the X display of a session comes from Xvfb instead.
        std::string display;
        std::string error;
        QVERIFY2(m_xvfb.start(m_runtime.filePath(QStringLiteral("xvfb.log")).toStdString(),
                              &display, &error),
                 error.c_str());
        m_x11Display = QString::fromStdString(display);
    }
}

void WaylandTest::platformTaken_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("plugin");
    // The plugin column is matched as a substring of the memory map, so "libqwayland" covers
    // whichever Wayland plugin file the platform loads.
    QTest::newRow("session's default: X11") << QString() << "libqxcb.so";
    QTest::newRow("the user's choice stands") << "wayland"
                                              << "libqwayland";
}

void WaylandTest::platformTaken()
{
    QFETCH(QString, chosen);
    QFETCH(QString, plugin);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("talvex-wayland"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("DISPLAY"), m_x11Display);
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // With no choice the variable stays removed, so the program alone decides which platform a
    // Wayland session gets.
    if (!chosen.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), chosen);

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    program.start(QStringLiteral(TALVEX_BINARY), QStringList());
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

    // The plugin is loaded as the application object is made, the window after it.
    const QByteArray other = chosen.isEmpty() ? "libqwayland" : "libqxcb.so";
    QByteArray map;
    QDeadlineTimer deadline(30000);
    // Waits up to 30 s for the expected plugin to show in the map, stopping early if the program
    // exits.
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
        map = memoryMap(program);
        if (map.contains(plugin.toLatin1()))
            break;
        QTest::qWait(50);
    }
    QVERIFY2(program.state() == QProcess::Running, program.readAll().constData());
    QVERIFY2(map.contains(plugin.toLatin1()), qPrintable("no " + plugin + " in the memory map"));
    // The other plugin, chosen as the opposite of the row's expectation, must not be mapped at
    // all.
    QVERIFY(!map.contains(other));
    // The window check is made only in the X11 row, on the display Weston's XWayland or the Xvfb
    // provides.
    if (chosen.isEmpty()) {
        QVERIFY(!waitForWindowsTitled(QStringLiteral("Talvex"), program, 30000, m_x11Display)
                     .isEmpty());
    }
    endProcess(program);
}

// A core application suffices, as the test itself opens no window and needs no display.
QTEST_GUILESS_MAIN(WaylandTest)
#include "tst_wayland.moc"
