#include "automation/Session.h"
#include "support/StandInOffice.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTest>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

using namespace talvex::automation;

namespace {

using SetOffice = void (*)(const char *program, int connectMs);

const QString TimeoutText =
    QStringLiteral("Die Anwendung antwortet nicht (Zeitlimit überschritten)");
const QString Status1Text =
    QStringLiteral("LibreOffice hat sich beim Start mit dem Status 1 beendet.");
const QString AbandonedText = QStringLiteral("Der Start von LibreOffice wurde abgebrochen.");

QString createFails()
{
    try {
        createObject(QStringLiteral("word.application"));
    } catch (const Error &error) {
        return error.text();
    }
    return QStringLiteral("started");
}

} // namespace

Q_DECLARE_METATYPE(StandInOffice::Behaviour)

// The office start through the automation session with the real plugin: a
// creation the caller gives up on, and the session ending, leave nothing of
// an office that was still starting.
class TestOfficeSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void creationPastItsBoundLeavesNothing_data();
    void creationPastItsBoundLeavesNothing();
    // Last: the session does not start again.
    void shutdownEndsAStartStillUnderWay();

private:
    SetOffice m_setOffice = nullptr;
    QLibrary m_plugin;
};

void TestOfficeSession::initTestCase()
{
    // The program ignores broken pipes (the backend sets that where no
    // handler is set), so that a UNO bridge writing to an office that was
    // ended gets an error. Here QTest's crash handler is set by now and would
    // report the signal as a crash.
    std::signal(SIGPIPE, SIG_IGN);
    // The plugin the session loads, to reach its test hook.
    for (const QString &candidate : pluginSearchPaths(QStringLiteral("word.application"),
                                                      QCoreApplication::applicationDirPath())) {
        if (QFile::exists(candidate)) {
            m_plugin.setFileName(candidate);
            break;
        }
    }
    QVERIFY2(m_plugin.load(), qPrintable(m_plugin.errorString()));
    m_setOffice =
        reinterpret_cast<SetOffice>(m_plugin.resolve("talvex_writer_set_office_for_testing"));
    QVERIFY(m_setOffice);

    // A first start that fails by itself, which also sets up UNO on the
    // session thread, so that the bounds below need not allow for that.
    StandInOffice failing(StandInOffice::Behaviour::FailsAtOnce);
    QVERIFY(failing.isValid());
    m_setOffice(failing.program().constData(), 60000);
    setDeadlinesForTesting(60000, 5000);
    QCOMPARE(createFails(), Status1Text);
}

void TestOfficeSession::creationPastItsBoundLeavesNothing_data()
{
    QTest::addColumn<StandInOffice::Behaviour>("behaviour");
    QTest::newRow("office hangs") << StandInOffice::Behaviour::HangsWithStubbornChild;
    QTest::newRow("office accepts, then stays silent")
        << StandInOffice::Behaviour::AcceptsButStaysSilent;
}

void TestOfficeSession::creationPastItsBoundLeavesNothing()
{
    QFETCH(StandInOffice::Behaviour, behaviour);
    StandInOffice standIn(behaviour);
    QVERIFY(standIn.isValid());
    // The office's own bound lies far beyond the caller's.
    m_setOffice(standIn.program().constData(), 120000);
    setDeadlinesForTesting(3000, 5000);
    QCOMPARE(createFails(), TimeoutText);
    QVERIFY(standIn.startedAs() > 0);
    QCOMPARE(standIn.runningProcesses(), QList<pid_t>());

    // The session thread is free again: the next start's own failure arrives.
    StandInOffice failing(StandInOffice::Behaviour::FailsAtOnce);
    QVERIFY(failing.isValid());
    m_setOffice(failing.program().constData(), 60000);
    setDeadlinesForTesting(60000, 5000);
    QCOMPARE(createFails(), Status1Text);
}

// Talvex ends while its session thread is stuck in a start (the office took
// the pipe and never answers): the office is ended without that thread, which
// comes free and lets the session end.
void TestOfficeSession::shutdownEndsAStartStillUnderWay()
{
    StandInOffice standIn(StandInOffice::Behaviour::AcceptsButStaysSilent);
    QVERIFY(standIn.isValid());
    m_setOffice(standIn.program().constData(), 120000);
    setDeadlinesForTesting(120000, 5000);

    struct Outcome
    {
        std::atomic<bool> done{false};
        QString text;
    };
    auto outcome = std::make_shared<Outcome>();
    std::thread caller([outcome] {
        outcome->text = createFails();
        outcome->done = true;
    });
    const bool accepted = QTest::qWaitFor([&standIn] { return standIn.accepted(); }, 60000);
    shutdownSession();
    const bool ended = QTest::qWaitFor([&outcome] { return outcome->done.load(); }, 60000);
    if (ended)
        caller.join();
    else
        caller.detach();
    QVERIFY(accepted);
    QVERIFY(ended);
    QCOMPARE(outcome->text, AbandonedText);
    QCOMPARE(standIn.runningProcesses(), QList<pid_t>());
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    TestOfficeSession test;
    const int result = QTest::qExec(&test, argc, argv);
    shutdownSession();
    return result;
}

#include "tst_officesession.moc"
