// The built program started with arguments and without a display: every path
// that makes no window must end cleanly, with German text and the right code.

#include <QtCore/QProcess>
#include <QtTest/QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/prctl.h>

namespace {

// The defaults, a crash exit and code -1, stay in place when the program did not end in time, so
// such a run fails the status check.
struct Finished
{
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString out;
    QString err;
};

// No display of any kind is reachable from the program unless the row adds one.
Finished runTalvex(const QStringList &arguments, const QStringList &environmentAdditions)
{
    // Every display variable of the test's own environment is removed, so a row only reaches a
    // display it names itself.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    // A pair is split at its first '=': "DISPLAY=:1" gives the name DISPLAY and the value ":1";
    // any later '=' stays in the value.
    for (const QString &pair : environmentAdditions)
        environment.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    QProcess program;
    program.setProcessEnvironment(environment);
    // The kernel kills the started program if the test process dies first, so no process is left
    // running.
    program.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    program.start(QStringLiteral(TALVEX_BINARY), arguments);
    Finished result;
    // On a timeout the program is killed and given 5 s to go; err then explains the failure that
    // the status check reports.
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished(5000);
        result.err = QStringLiteral("did not end within 30 s");
        return result;
    }
    result.status = program.exitStatus();
    result.code = program.exitCode();
    result.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(program.readAllStandardError());
    return result;
}

// The message for a C error number in the test's locale; rows expect it at the end of the
// program's message about a folder.
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    // The exit code is 0 for help and version, 2 for a wrong argument, and 1 when a folder or a
    // display cannot be used.
    void endsWithoutWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expectedOut");
        QTest::addColumn<QString>("expectedErr");

        // Output is only compared by its start, so the first line of the usage text stands for all
        // of it.
        const QString usage = QStringLiteral("Aufruf: talvex [Optionen]");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << QStringList{} << 0
                                << usage << QString();
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << QStringList{} << 0 << usage
                            << QString();
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << QStringList{} << 0
                                   << QStringLiteral("Talvex 1.0.0.1") << QString();
        // Even with an X display named, --help prints the usage and ends with code 0.
        QTest::newRow("help beats a display")
            << QStringList{QStringLiteral("--help")}
            << QStringList{QStringLiteral("DISPLAY=:1"), QStringLiteral("QT_QPA_PLATFORM=xcb")} << 0
            << usage << QString();
        // The value after '=' is left out of the message, which names only "--frobnicate".
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--frobnicate")} << QStringList{} << 2 << QString()
            << QStringLiteral("talvex: unbekannte Option „--frobnicate“\n\n") + usage;
        QTest::newRow("unknown option with a value")
            << QStringList{QStringLiteral("--frobnicate=1")} << QStringList{} << 2 << QString()
            << QStringLiteral("talvex: unbekannte Option „--frobnicate“\n\n") + usage;
        QTest::newRow("unknown word after a single dash")
            << QStringList{QStringLiteral("-frobnicate")} << QStringList{} << 2 << QString()
            << QStringLiteral("talvex: unbekannte Option „-frobnicate“\n\n") + usage;
        QTest::newRow("unknown letter")
            << QStringList{QStringLiteral("-x")} << QStringList{} << 2 << QString()
            << QStringLiteral("talvex: unbekannte Option „-x“\n\n") + usage;
        QTest::newRow("second argument")
            << QStringList{QStringLiteral("/"), QStringLiteral("Ordner")} << QStringList{} << 2
            << QString() << QStringLiteral("talvex: unerwartetes Argument „Ordner“");
        // The folder is checked before the display: the message reaches a terminal.
        QTest::newRow("folder that is not there")
            << QStringList{QStringLiteral("/nonexistent/Ordner")} << QStringList{} << 1 << QString()
            << QStringLiteral(
                   "talvex: Der Ordner „/nonexistent/Ordner“ lässt sich nicht öffnen: ") +
                   systemReason(ENOENT) + QLatin1Char('\n');
        // The program's own binary is a file that surely exists, so opening it as a folder fails
        // with ENOTDIR.
        QTest::newRow("file, not a folder")
            << QStringList{QStringLiteral(TALVEX_BINARY)} << QStringList{} << 1 << QString()
            << QStringLiteral("talvex: Der Ordner „" TALVEX_BINARY "“ lässt sich nicht öffnen: ") +
                   systemReason(ENOTDIR) + QLatin1Char('\n');
        // "/" passes the folder check, so the run reaches the display check and fails there.
        QTest::newRow("folder, then no display")
            << QStringList{QStringLiteral("/")} << QStringList{} << 1 << QString()
            << QStringLiteral("talvex: Keine grafische Anzeige: DISPLAY ist nicht gesetzt.\n");
        QTest::newRow("no display")
            << QStringList{} << QStringList{} << 1 << QString()
            << QStringLiteral("talvex: Keine grafische Anzeige: DISPLAY ist nicht gesetzt.\n");
        // Display :9876 is assumed to have no server, so connecting to it fails.
        QTest::newRow("display not there")
            << QStringList{} << QStringList{QStringLiteral("DISPLAY=:9876")} << 1 << QString()
            << QStringLiteral("talvex: Die X11-Anzeige „:9876“ ist nicht erreichbar.\n");
        QTest::newRow("-display not there")
            << QStringList{QStringLiteral("-display"), QStringLiteral(":9877")} << QStringList{}
            << 1 << QString()
            << QStringLiteral("talvex: Die X11-Anzeige „:9877“ ist nicht erreichbar.\n");
        // The Wayland session is served through X11, so it needs an X display.
        QTest::newRow("Wayland session without X")
            << QStringList{} << QStringList{QStringLiteral("WAYLAND_DISPLAY=wayland-talvex-none")}
            << 1 << QString()
            << QStringLiteral("talvex: Keine grafische Anzeige: DISPLAY ist nicht gesetzt.\n");
        QTest::newRow("chosen Wayland not there")
            << QStringList{}
            << QStringList{QStringLiteral("WAYLAND_DISPLAY=/nonexistent/wayland-talvex"),
                           QStringLiteral("QT_QPA_PLATFORM=wayland")}
            << 1 << QString()
            << QStringLiteral("talvex: Die Wayland-Anzeige „/nonexistent/wayland-talvex“ ist nicht "
                              "erreichbar.\n");
    }

    // An empty expected text means that stream must be empty; otherwise it must begin with the
    // expected text.
    void endsWithoutWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(int, exitCode);
        QFETCH(QString, expectedOut);
        QFETCH(QString, expectedErr);

        const Finished run = runTalvex(arguments, environment);
        // The exit status is checked first, so a crash or a timeout is reported with err rather
        // than with a wrong code.
        QVERIFY2(run.status == QProcess::NormalExit, qPrintable(run.err));
        QVERIFY2(run.code == exitCode,
                 qPrintable(QStringLiteral("exit code %1, stderr: %2").arg(run.code).arg(run.err)));
        if (expectedOut.isEmpty())
            QCOMPARE(run.out, QString());
        else
            QVERIFY2(run.out.startsWith(expectedOut), qPrintable(run.out));
        if (expectedErr.isEmpty())
            QCOMPARE(run.err, QString());
        else
            QVERIFY2(run.err.startsWith(expectedErr), qPrintable(run.err));
    }
};

// The test itself needs no display, in line with the display variables removed for the program.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
