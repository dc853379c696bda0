#include "automation/Backend.h"
#include "automation/PluginLoader.h"
#include "support/AsOrdinaryUser.h"
#include "support/OfficeDocument.h"
#include "support/StandInOffice.h"
#include "support/XvfbServer.h"

#include <QElapsedTimer>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

using namespace talvex::automation;

namespace {

using SetOffice = void (*)(const char *program, int connectMs);

const QString AbandonedText = QStringLiteral("Der Start von LibreOffice wurde abgebrochen.");

class NoClipboard : public BackendHost
{
public:
    QString clipboardText() override { return {}; }
};

struct Plugin
{
    Backend *backend = nullptr;
    SetOffice setOffice = nullptr;
};

Plugin loadPlugin()
{
    QString reason;
    Backend *backend = loadBackendPlugin(QStringLiteral(TALVEX_WRITER_PLUGIN), &reason);
    if (!backend)
        return {};
    QLibrary library(QStringLiteral(TALVEX_WRITER_PLUGIN));
    return {backend,
            reinterpret_cast<SetOffice>(library.resolve("talvex_writer_set_office_for_testing"))};
}

// Where LibreOffice on Linux puts the socket of a pipe it accepts on.
QString officePipeSocket(const QString &name)
{
    return QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::getuid()).arg(name);
}

// The child side of readOnlyHome: as an ordinary user, starts the office
// through the plugin and prints what became of it. Exit 0 when the start
// failed with an Error, as it should.
int startOfficeAsOrdinaryUser(int argc, char *argv[])
{
    // Loaded while still root: the build folder may be closed to other users
    // (a clone in a folder from mktemp -d is).
    const Plugin plugin = loadPlugin();
    if (!plugin.backend || !plugin.setOffice) {
        std::printf("cannot load the plugin\n");
        return 2;
    }
    if (!dropToOrdinaryUser()) {
        std::printf("cannot drop root's rights\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    plugin.setOffice(nullptr, QByteArray(argv[2]).toInt());
    NoClipboard host;
    try {
        plugin.backend->createApplication(QStringLiteral("word.application"), host);
    } catch (const Error &error) {
        std::printf("%s\n", error.text().toUtf8().constData());
        return 0;
    }
    std::printf("started\n");
    return 1;
}

} // namespace

Q_DECLARE_METATYPE(StandInOffice::Behaviour)

// How a start of the office that goes wrong ends: at once when the office
// ends, after the bound when it hangs, and never with anything of it left.
class TestOfficeStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void failedStartLeavesNothing_data();
    void failedStartLeavesNothing();
    void abandonedStartFreesTheWaitingThread();
    void readOnlyHome_data();
    void readOnlyHome();
    void runningOfficeTakesTheStart();

private:
    QTemporaryDir m_home;
    Plugin m_plugin;
    QProcess m_userOffice;
};

void TestOfficeStart::initTestCase()
{
    // The program ignores broken pipes (the backend sets that where no
    // handler is set), so that a UNO bridge writing to an office that was
    // ended gets an error. Here QTest's crash handler is set by now and would
    // report the signal as a crash.
    std::signal(SIGPIPE, SIG_IGN);
    QVERIFY(m_home.isValid());
    useOfficeHome(m_home.path());
    m_plugin = loadPlugin();
    QVERIFY(m_plugin.backend);
    QVERIFY(m_plugin.setOffice);
}

void TestOfficeStart::cleanup()
{
    if (m_plugin.setOffice)
        m_plugin.setOffice(nullptr, 0);
}

void TestOfficeStart::cleanupTestCase()
{
    if (m_plugin.backend)
        m_plugin.backend->shutdown();
    QVERIFY(killOffices(m_home.path()));
    if (m_userOffice.state() != QProcess::NotRunning)
        QVERIFY(m_userOffice.waitForFinished(10000));
}

void TestOfficeStart::failedStartLeavesNothing_data()
{
    using Behaviour = StandInOffice::Behaviour;
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<int>("connectMs");
    QTest::addColumn<QString>("reason");
    // An office that ends fails the start long before the bound.
    QTest::newRow("ends with status 1")
        << Behaviour::FailsAtOnce << 60000
        << QStringLiteral("LibreOffice hat sich beim Start mit dem Status 1 beendet.");
    QTest::newRow("ends with status 0, no office takes the pipe")
        << Behaviour::HandsOverToNobody << 60000
        << QStringLiteral("LibreOffice hat den Start an ein schon laufendes LibreOffice "
                          "übergeben, das nicht antwortet.");
    // One that hangs fails at the bound and is ended, its whole group.
    QTest::newRow("hangs") << Behaviour::Hangs << 1500
                           << QStringLiteral("LibreOffice antwortet nicht: keine Verbindung "
                                             "nach 2 Sekunden.");
    QTest::newRow("hangs, a child ignores SIGTERM")
        << Behaviour::HangsWithStubbornChild << 1500
        << QStringLiteral("LibreOffice antwortet nicht: keine Verbindung nach 2 Sekunden.");
}

void TestOfficeStart::failedStartLeavesNothing()
{
    QFETCH(StandInOffice::Behaviour, behaviour);
    QFETCH(int, connectMs);
    QFETCH(QString, reason);
    StandInOffice standIn(behaviour);
    QVERIFY(standIn.isValid());
    m_plugin.setOffice(standIn.program().constData(), connectMs);

    NoClipboard host;
    QElapsedTimer waited;
    waited.start();
    try {
        m_plugin.backend->createApplication(QStringLiteral("word.application"), host);
        QFAIL("started");
    } catch (const Error &error) {
        QCOMPARE(error.text(), reason);
    }
    const qint64 elapsed = waited.elapsed();
    qInfo("failed after %lld ms", elapsed);
    QVERIFY(standIn.startedAs() > 0);
    QCOMPARE(standIn.runningProcesses(), QList<pid_t>());
    if (connectMs > 10000)
        QVERIFY2(elapsed < connectMs, qPrintable(QString::number(elapsed)));
}

void TestOfficeStart::abandonedStartFreesTheWaitingThread()
{
    StandInOffice standIn(StandInOffice::Behaviour::AcceptsButStaysSilent);
    QVERIFY(standIn.isValid());
    m_plugin.setOffice(standIn.program().constData(), 120000);

    // The start runs on a thread of its own, as on the session thread, and
    // gets stuck in its first call on the silent pipe; only ending the office
    // from here frees it.
    struct Outcome
    {
        std::atomic<bool> done{false};
        QString text;
    };
    auto outcome = std::make_shared<Outcome>();
    std::thread start([backend = m_plugin.backend, outcome] {
        NoClipboard host;
        try {
            backend->createApplication(QStringLiteral("word.application"), host);
            outcome->text = QStringLiteral("started");
        } catch (const Error &error) {
            outcome->text = error.text();
        }
        outcome->done = true;
    });
    const bool accepted = QTest::qWaitFor([&standIn] { return standIn.accepted(); }, 60000);
    m_plugin.backend->abandonUnfinishedStarts();
    const bool ended = QTest::qWaitFor([&outcome] { return outcome->done.load(); }, 60000);
    if (ended)
        start.join();
    else
        start.detach();
    QVERIFY(accepted);
    QVERIFY(ended);
    QCOMPARE(outcome->text, AbandonedText);
    QCOMPARE(standIn.runningProcesses(), QList<pid_t>());
}

void TestOfficeStart::readOnlyHome_data()
{
    QTest::addColumn<bool>("onX");
    QTest::addColumn<int>("connectMs");
    QTest::addColumn<QString>("reason");
    QTest::newRow("headless: the office ends at once")
        << false << 60000 << QStringLiteral("LibreOffice hat sich beim Start mit dem Status ");
    QTest::newRow("on X: the office waits on its fatal-error window")
        << true << 6000 << QStringLiteral("LibreOffice antwortet nicht");
}

// LibreOffice cannot set up its profile in a HOME it may not write to. As
// root it may write anywhere, so the start runs as an ordinary user, in a
// child process of this test.
void TestOfficeStart::readOnlyHome()
{
    QFETCH(bool, onX);
    QFETCH(int, connectMs);
    QFETCH(QString, reason);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::ExeOwner |
                                                   QFile::ReadGroup | QFile::ExeGroup |
                                                   QFile::ReadOther | QFile::ExeOther));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), home.path());
    XvfbServer xvfb;
    if (onX) {
        std::string display;
        std::string error;
        QVERIFY2(xvfb.start(TALVEX_XVFB_LOG, &display, &error), error.c_str());
        environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
    }

    QProcess child;
    child.setProcessEnvironment(environment);
    // The office as that user must be able to enter its working folder.
    child.setWorkingDirectory(home.path());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer waited;
    waited.start();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--start-office-as-ordinary-user"), QString::number(connectMs)});
    QVERIFY(child.waitForFinished(connectMs + 60000));
    const qint64 elapsed = waited.elapsed();
    const QString output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    qInfo("failed after %lld ms: %s", elapsed, qPrintable(output));
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(output.startsWith(reason), qPrintable(output));
    QCOMPARE(officeProcesses(home.path()), QList<pid_t>());
    if (!onX)
        QVERIFY(elapsed < connectMs);
}

// soffice hands its arguments to an office the user already runs under the
// same profile and ends with status 0; that office takes our pipe, and the
// document lands there.
void TestOfficeStart::runningOfficeTakesTheStart()
{
    const QString pipe = QStringLiteral("talvex-user-%1").arg(::getpid());
    m_userOffice.setProgram(QStringLiteral(TALVEX_LIBREOFFICE_PROGRAM_DIR "/soffice"));
    m_userOffice.setArguments({QStringLiteral("--accept=pipe,name=%1;urp;").arg(pipe),
                               QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                               QStringLiteral("--nodefault"), QStringLiteral("--headless")});
    m_userOffice.setStandardOutputFile(QProcess::nullDevice());
    m_userOffice.setStandardErrorFile(QProcess::nullDevice());
    // A group of its own, as a desktop's launcher would give it.
    m_userOffice.setChildProcessModifier([] { ::setpgid(0, 0); });
    m_userOffice.start();
    QVERIFY(m_userOffice.waitForStarted());
    QVERIFY(QTest::qWaitFor([&pipe] { return QFile::exists(officePipeSocket(pipe)); }, 120000));
    const QList<pid_t> userOffices = officeProcesses(m_home.path());

    NoClipboard host;
    const Value application =
        m_plugin.backend->createApplication(QStringLiteral("word.application"), host);
    application.get(QStringLiteral("Documents")).call(QStringLiteral("Add"));
    application.get(QStringLiteral("Selection"))
        .call(QStringLiteral("TypeText"),
              {named(QStringLiteral("Text"), QStringLiteral("beim laufenden Office"))});

    // Our soffice has gone; the user's office is all there is.
    QTRY_COMPARE_WITH_TIMEOUT(officeProcesses(m_home.path()), userOffices, 30000);
    WriterContent content;
    QString error;
    QVERIFY2(readWriterDocument(m_home.path(), &content, &error), qPrintable(error));
    QCOMPARE(content.paragraphs, QStringList{QStringLiteral("beim laufenden Office")});
}

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--start-office-as-ordinary-user")
        return startOfficeAsOrdinaryUser(argc, argv);
    QCoreApplication application(argc, argv);
    TestOfficeStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_officestart.moc"
