/*
 * Tests the automation session. `createObject` finds a backend by program id, which is matched
 * regardless of case, and returns a `Value` whose `get` and `call` reach the backend's objects.
 * The test backend records the thread of every creation, member access and release, so a test can
 * show they all run on one thread other than the caller's. Two bounds set through
 * `setDeadlinesForTesting` limit how long the caller waits. The tests check that a hung or silent
 * call ends in an `Error` while the caller's timers keep running, and that the session answers
 * again afterwards. Fake plugins check that only the current contract version is accepted.
 */
#include "automation/Backend.h"
#include "automation/Session.h"

#include <QApplication>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace talvex::automation;

namespace {

// Remembers the thread of every creation, member access and release; a
// member named "Hang" waits until the test lets it go.
class ThreadRecordingBackend : public Backend
{
public:
    QList<QThread *> threads;
    // Starts with no permits, so a "Hang" call blocks until the test releases one.
    QSemaphore letGo;
    // Both counters are atomic because the session thread changes them while the test thread reads
    // them.
    std::atomic<int> creations{0};
    std::atomic<int> abandons{0};

    class Thing : public Object
    {
    public:
        Thing(ThreadRecordingBackend &backend, BackendHost &host) : m_backend(backend), m_host(host)
        {
        }
        // The destructor records the thread a release runs on, which
        // `everyCallRunsOnOneOtherThread` counts.
        ~Thing() override { m_backend.threads << QThread::currentThread(); }

        Value invoke(InvokeKind kind, const QString &member, const Arguments &arguments) override
        {
            m_backend.threads << QThread::currentThread();
            if (isMember(member, QLatin1String("Child")))
                return Value(ObjectRef(std::make_shared<Thing>(m_backend, m_host)));
            // "Echo" answers only to a call; reading it as a property falls through to the
            // unknown-name error. With no arguments it returns an empty Value.
            if (isMember(member, QLatin1String("Echo")) && kind == InvokeKind::Call)
                return arguments.isEmpty() ? Value() : arguments.first().value;
            if (isMember(member, QLatin1String("Hang"))) {
                m_backend.letGo.acquire();
                return 1;
            }
            if (isMember(member, QLatin1String("Steps"))) {
                // Steps(count, ms, tells): that many steps, telling after each
                // that it got on when asked to.
                if (arguments.size() != 3)
                    throw Error(QStringLiteral("Falsche Anzahl an Argumenten"));
                // Example: Steps(10, 100, true) sleeps ten times for 100 ms and calls
                // `progressing()` after each step, then returns 10.
                const int count = arguments[0].value.toInt();
                for (int step = 0; step < count; ++step) {
                    QThread::msleep(arguments[1].value.toInt());
                    if (arguments[2].value.toBool())
                        m_host.progressing();
                }
                return count;
            }
            // A standard exception, not `Error`, so `errorsCarryTheirText` can show its `what()`
            // text still reaches the caller.
            if (isMember(member, QLatin1String("Throw")))
                throw std::runtime_error("kaputt");
            throw Error(QStringLiteral("Unbekannter Name: ") + member);
        }

    private:
        ThreadRecordingBackend &m_backend;
        BackendHost &m_host;
    };

    ObjectRef createApplication(const QString &, BackendHost &host) override
    {
        threads << QThread::currentThread();
        ++creations;
        return std::make_shared<Thing>(*this, host);
    }

    // Counts the times the session gives up creations that had not started by their bound.
    void abandonUnfinishedStarts() override { ++abandons; }
};

} // namespace

class TestAutomationSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void everyCallRunsOnOneOtherThread();
    void membersAndValues();
    void errorsCarryTheirText_data();
    void errorsCarryTheirText();
    void hungCallEndsInErrorWhileTimersRun();
    void boundCountsFromTheLastProgress_data();
    void boundCountsFromTheLastProgress();
    void creationPastItsBoundIsAbandoned();
    void unknownProgramId();
    void pluginOfAnotherContractIsRefused_data();
    void pluginOfAnotherContractIsRefused();

private:
    ThreadRecordingBackend m_backend;
};

void TestAutomationSession::init()
{
    m_backend.threads.clear();
    m_backend.creations = 0;
    m_backend.abandons = 0;
    // The id is registered in lower case, while `everyCallRunsOnOneOtherThread` creates
    // "Test.Application". The second deadline bounds a call, as
    // `hungCallEndsInErrorWhileTimersRun` shows by lowering only that one.
    setBackendForTesting(QStringLiteral("test.application"), &m_backend);
    setDeadlinesForTesting(5000, 5000);
}

void TestAutomationSession::cleanup()
{
    setBackendForTesting(QStringLiteral("test.application"), nullptr);
}

void TestAutomationSession::everyCallRunsOnOneOtherThread()
{
    {
        const Value application = createObject(QStringLiteral("Test.Application"));
        application.get(QStringLiteral("child")).call(QStringLiteral("ECHO"), {3});
    }
    // Releases are posted; one more round trip waits for them.
    createObject(QStringLiteral("test.application"));
    // Seven entries: the first creation, the "child" read, the "ECHO" call, the releases of the
    // child and the first application, the second creation, and the release of that temporary
    // value.
    QTRY_COMPARE(m_backend.threads.size(), 7);
    QThread *session = m_backend.threads.first();
    QVERIFY(session != QThread::currentThread());
    for (QThread *thread : m_backend.threads)
        QCOMPARE(thread, session);
}

void TestAutomationSession::membersAndValues()
{
    const Value application = createObject(QStringLiteral("test.application"));
    QCOMPARE(application.call(QStringLiteral("Echo"), {7}).toInt(), 7);
    QCOMPARE(application.call(QStringLiteral("Echo"), {Value(true)}).toBool(), true);
    QCOMPARE(application.call(QStringLiteral("Echo"), {named(QStringLiteral("Text"), "ä\r\n")})
                 .toString(),
             QStringLiteral("ä\r\n"));
    QCOMPARE(application.call(QStringLiteral("Echo")).type(), Value::Type::Empty);
    // An int Value is not turned into text; `toString` throws. Neither a number nor an empty Value
    // is an object, so `get` on them throws as well.
    QVERIFY_THROWS_EXCEPTION(Error, application.call(QStringLiteral("Echo"), {7}).toString());
    QVERIFY_THROWS_EXCEPTION(Error, Value(3).get(QStringLiteral("Child")));
    QVERIFY_THROWS_EXCEPTION(Error, Value().get(QStringLiteral("Child")));
}

void TestAutomationSession::errorsCarryTheirText_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("text");
    QTest::newRow("automation error") << "Nichts"
                                      << "Unbekannter Name: Nichts";
    QTest::newRow("other exception") << "Throw"
                                     << "kaputt";
}

void TestAutomationSession::errorsCarryTheirText()
{
    QFETCH(QString, member);
    QFETCH(QString, text);
    const Value application = createObject(QStringLiteral("test.application"));
    try {
        // Both rows read the member as a property. Backend errors and other exceptions alike
        // arrive as `Error` carrying their text.
        application.get(member);
        QFAIL("no error");
    } catch (const Error &error) {
        QCOMPARE(error.text(), text);
    }
    // The session goes on after an error.
    QCOMPARE(application.call(QStringLiteral("Echo"), {1}).toInt(), 1);
}

void TestAutomationSession::hungCallEndsInErrorWhileTimersRun()
{
    // Only the call bound is lowered to 300 ms. The 20 ms timer ticking during the wait shows the
    // caller's event loop keeps running. The permit frees the stuck session thread, so the next
    // call can run.
    setDeadlinesForTesting(5000, 300);
    const Value application = createObject(QStringLiteral("test.application"));
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    timer.start(20);
    QVERIFY_THROWS_EXCEPTION(Error, application.get(QStringLiteral("Hang")));
    QVERIFY(ticks > 0);
    m_backend.letGo.release();
    // Once the stuck call has come back, the session answers again.
    setDeadlinesForTesting(5000, 5000);
    QCOMPARE(application.call(QStringLiteral("Echo"), {2}).toInt(), 2);
}

void TestAutomationSession::boundCountsFromTheLastProgress_data()
{
    QTest::addColumn<bool>("tells");
    QTest::addColumn<bool>("completes");
    QTest::newRow("gets on in steps") << true << true;
    QTest::newRow("never tells") << false << false;
}

// A call of ten steps of 100 ms under a bound of 400 ms: one that tells after
// each step completes, one that does not runs out of time.
void TestAutomationSession::boundCountsFromTheLastProgress()
{
    QFETCH(bool, tells);
    QFETCH(bool, completes);
    const Value application = createObject(QStringLiteral("test.application"));
    // The bound is set after the creation so it limits only the call. Telling after each 100 ms
    // step restarts the 400 ms count, so the whole second of steps finishes. Silent steps exceed
    // 400 ms and fail, while the backend keeps stepping. The final "Echo" waits until all ten
    // steps are done.
    setDeadlinesForTesting(5000, 400);
    QString failure;
    try {
        QCOMPARE(application.call(QStringLiteral("Steps"), {10, 100, Value(tells)}).toInt(), 10);
    } catch (const Error &error) {
        failure = error.text();
    }
    setDeadlinesForTesting(5000, 5000);
    if (completes)
        QCOMPARE(failure, QString());
    else
        QCOMPARE(failure,
                 QStringLiteral("Die Anwendung antwortet nicht (Zeitlimit überschritten)"));
    // The session answers again once the steps are through.
    QCOMPARE(application.call(QStringLiteral("Echo"), {5}).toInt(), 5);
}

void TestAutomationSession::creationPastItsBoundIsAbandoned()
{
    const Value application = createObject(QStringLiteral("test.application"));
    QCOMPARE(m_backend.abandons.load(), 0);
    // "Hang" holds the only session thread, so the queued creation cannot start within 300 ms.
    // `abandonUnfinishedStarts` is called exactly once for it.
    setDeadlinesForTesting(300, 300);
    // The session thread is held by a hung call, so the creation runs out of
    // time before it gets its turn.
    QVERIFY_THROWS_EXCEPTION(Error, application.get(QStringLiteral("Hang")));
    QVERIFY_THROWS_EXCEPTION(Error, createObject(QStringLiteral("test.application")));
    QCOMPARE(m_backend.abandons.load(), 1);

    m_backend.letGo.release();
    setDeadlinesForTesting(5000, 5000);
    // This call comes after the given-up creation, which has had its turn by
    // then and made nothing.
    QCOMPARE(application.call(QStringLiteral("Echo"), {4}).toInt(), 4);
    QCOMPARE(m_backend.creations.load(), 1);
}

void TestAutomationSession::unknownProgramId()
{
    try {
        // No backend is registered under this id; the error must name the id.
        createObject(QStringLiteral("nicht.vorhanden"));
        QFAIL("no error");
    } catch (const Error &error) {
        QVERIFY(error.text().contains(QStringLiteral("nicht.vorhanden")));
    }
}

void TestAutomationSession::pluginOfAnotherContractIsRefused_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<QString>("error");
    // A plugin once taken stays loaded, so the one that fits comes last.
    QTest::newRow("older contract")
        << TALVEX_FAKE_PLUGIN_OLD << "Die Textverarbeitung kann nicht geladen werden.";
    QTest::newRow("no contract version")
        << TALVEX_FAKE_PLUGIN_UNVERSIONED << "Die Textverarbeitung kann nicht geladen werden.";
    QTest::newRow("this contract")
        << TALVEX_FAKE_PLUGIN_CURRENT << "Die Testerweiterung antwortet.";
}

void TestAutomationSession::pluginOfAnotherContractIsRefused()
{
    QFETCH(QString, plugin);
    QFETCH(QString, error);
    const QString wordId = QStringLiteral("word.application");
    // Points "word.application" at a plugin file. Even the fitting plugin ends in an `Error`, but
    // its different text shows the plugin was taken and its own code answered.
    setPluginFileForTesting(wordId, plugin);
    QString caught;
    try {
        createObject(wordId);
    } catch (const Error &failure) {
        caught = failure.text();
    }
    // Reset before the comparison, so a failing `QCOMPARE` does not leave the override in place
    // for later rows.
    setPluginFileForTesting(wordId, QString());
    QCOMPARE(caught, error);
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    TestAutomationSession test;
    const int result = QTest::qExec(&test, argc, argv);
    // Shuts the session down while the `QApplication` still exists; the application is destroyed
    // only when `main` returns.
    shutdownSession();
    return result;
}

#include "tst_automationsession.moc"
