#include "automation/Session.h"

#include "automation/Backend.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLibrary>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace talvex::automation {

namespace {

// Starting an office and opening its first document can take a while on a
// cold machine; an ordinary member call that takes this long has hung.
int CreateDeadlineMs = 90'000;
int CallDeadlineMs = 30'000;
constexpr int ShutdownDeadlineMs = 10'000;

// The one thread every backend object is created, used and released on.
// An office stalls when it needs our clipboard while our user-interface
// thread sits blocked in a call to it, so no backend call may run there.
class SessionThread
{
public:
    // Only at process end: an idle thread is ended, a stuck one left behind.
    ~SessionThread()
    {
        std::unique_lock lock(m_mutex);
        m_stopped = true;
        m_wake.notify_one();
        if (!m_thread.joinable())
            return;
        if (m_busy) {
            m_thread.detach();
            return;
        }
        lock.unlock();
        m_thread.join();
    }

    void post(std::function<void()> job)
    {
        std::unique_lock lock(m_mutex);
        if (m_stopped) {
            lock.unlock();
            job();
            return;
        }
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_jobs.push_back(std::move(job));
        m_wake.notify_one();
    }

    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
            m_wake.notify_one();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

    // A call that never came back keeps the thread; the process may still end.
    void leaveRunning()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.detach();
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopped || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                m_busy = true;
            }
            job();
            job = nullptr;
            std::lock_guard lock(m_mutex);
            m_busy = false;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::thread m_thread;
    bool m_stopped = false;
    bool m_busy = false;
};

SessionThread &sessionThread()
{
    static SessionThread thread;
    return thread;
}

struct Outcome
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    Value result;
    QString errorText;
};

// How long the caller waits for a call's end before it serves its events
// again: short enough for paint and clipboard requests, and the bound of
// the call does not depend on any timer of the caller being delivered.
constexpr auto ServeEventsEvery = std::chrono::milliseconds(10);

// Runs work on the session thread and waits for it, serving the caller's
// events except user input.
Value runInSession(std::function<Value()> work, int deadlineMs)
{
    auto outcome = std::make_shared<Outcome>();
    sessionThread().post([outcome, work = std::move(work)] {
        Value result;
        QString errorText;
        try {
            result = work();
        } catch (const std::exception &error) {
            errorText = QString::fromUtf8(error.what());
            if (errorText.isEmpty())
                errorText = QStringLiteral("Unbekannter Fehler der Automatisierung");
        } catch (...) {
            errorText = QStringLiteral("Unbekannter Fehler der Automatisierung");
        }
        {
            std::lock_guard lock(outcome->mutex);
            outcome->result = std::move(result);
            outcome->errorText = errorText;
            outcome->done = true;
        }
        outcome->finished.notify_all();
    });

    const QDeadlineTimer deadline(deadlineMs);
    for (;;) {
        {
            std::unique_lock lock(outcome->mutex);
            outcome->finished.wait_for(lock, ServeEventsEvery,
                                       [&outcome] { return outcome->done; });
            if (outcome->done) {
                if (!outcome->errorText.isEmpty())
                    throw Error(outcome->errorText);
                return std::move(outcome->result);
            }
        }
        if (deadline.hasExpired())
            throw Error(QStringLiteral("Die Anwendung antwortet nicht (Zeitlimit überschritten)"));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

// Stands for a backend object on the caller's side: every member access and
// the final release go to the session thread.
class SessionObject : public Object
{
public:
    explicit SessionObject(ObjectRef inner) : m_inner(std::move(inner)) {}

    ~SessionObject() override
    {
        sessionThread().post([inner = std::move(m_inner)]() mutable { inner.reset(); });
    }

    Value invoke(InvokeKind kind, const QString &member, const Arguments &arguments) override;

private:
    ObjectRef m_inner;
};

Value wrapped(Value value)
{
    if (value.type() != Value::Type::Object)
        return value;
    return Value(ObjectRef(std::make_shared<SessionObject>(value.toObject())));
}

Value SessionObject::invoke(InvokeKind kind, const QString &member, const Arguments &arguments)
{
    // Wrapped on the session thread: a result the caller no longer waits for
    // is then still released there.
    return runInSession([inner = m_inner, kind, member,
                         arguments] { return wrapped(inner->invoke(kind, member, arguments)); },
                        CallDeadlineMs);
}

class ClipboardHost : public BackendHost
{
public:
    QString clipboardText() override
    {
        QString text;
        auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        if (!application)
            return text;
        const auto read = [&text] { text = QGuiApplication::clipboard()->text(); };
        if (QThread::currentThread() == application->thread())
            read();
        else
            QMetaObject::invokeMethod(application, read, Qt::BlockingQueuedConnection);
        return text;
    }
};

ClipboardHost &clipboardHost()
{
    static ClipboardHost host;
    return host;
}

const QString WordProgramId = QStringLiteral("word.application");

QHash<QString, Backend *> &testBackends()
{
    static QHash<QString, Backend *> backends;
    return backends;
}

// Loaded once, when first needed; lives until the process ends.
Backend *loadedWriterBackend = nullptr;

Backend *writerBackend()
{
    if (loadedWriterBackend)
        return loadedWriterBackend;
    QString failures;
    for (const QString &candidate :
         writerPluginSearchPaths(QCoreApplication::applicationDirPath())) {
        if (!QFile::exists(candidate))
            continue;
        QLibrary plugin(candidate);
        using Entry = Backend *(*)();
        auto entry = reinterpret_cast<Entry>(plugin.resolve("talvex_automation_backend"));
        if (!entry) {
            failures += plugin.errorString() + QLatin1Char('\n');
            continue;
        }
        loadedWriterBackend = entry();
        if (loadedWriterBackend)
            return loadedWriterBackend;
    }
    // The loader's reasons are English; they go to the log.
    if (!failures.isEmpty())
        qWarning("%s", qPrintable(failures.trimmed()));
    throw Error(QStringLiteral("Die Textverarbeitung kann nicht geladen werden."));
}

Backend *backendFor(const QString &programId)
{
    const QString key = programId.toLower();
    if (Backend *backend = testBackends().value(key))
        return backend;
    if (key == WordProgramId)
        return writerBackend();
    throw Error(QStringLiteral("Ungültige Klassenzeichenfolge: ") + programId);
}

} // namespace

QStringList writerPluginSearchPaths(const QString &programDir)
{
    return {QDir::cleanPath(programDir +
                            QStringLiteral("/" TALVEX_PLUGIN_INSTALL_DIR "/talvex-writer.so")),
            QStringLiteral(TALVEX_PLUGIN_BUILD_DIR "/talvex-writer.so")};
}

ObjectRef createObject(const QString &programId)
{
    Backend *backend = backendFor(programId);
    const QString key = programId.toLower();
    // Set once the caller has given up. A creation that only then gets its
    // turn (queued behind a call stuck for long) must not start an
    // application no one will take.
    auto givenUp = std::make_shared<std::atomic<bool>>(false);
    try {
        return runInSession(
                   [backend, key, givenUp] {
                       if (*givenUp)
                           throw Error(QStringLiteral("Die Anwendung wird nicht mehr gebraucht."));
                       return wrapped(Value(backend->createApplication(key, clipboardHost())));
                   },
                   CreateDeadlineMs)
            .toObject();
    } catch (const Error &) {
        // The creation may still be starting its application on the session
        // thread, maybe stuck where only ending that start frees the thread;
        // no one will use what it brings.
        *givenUp = true;
        backend->abandonUnfinishedStarts();
        throw;
    }
}

void setBackendForTesting(const QString &programId, Backend *backend)
{
    const QString key = programId.toLower();
    if (backend)
        testBackends().insert(key, backend);
    else
        testBackends().remove(key);
}

void setDeadlinesForTesting(int createMs, int callMs)
{
    CreateDeadlineMs = createMs;
    CallDeadlineMs = callMs;
}

void shutdownSession()
{
    QList<Backend *> backends = testBackends().values();
    if (loadedWriterBackend)
        backends.append(loadedWriterBackend);
    // A start still under way has no one left to take its application, and
    // the session thread may be stuck in it: ended from here, it comes free.
    for (Backend *backend : backends)
        backend->abandonUnfinishedStarts();
    try {
        runInSession(
            [backends] {
                for (Backend *backend : backends)
                    backend->shutdown();
                return Value();
            },
            ShutdownDeadlineMs);
    } catch (const Error &) {
        sessionThread().leaveRunning();
        return;
    }
    sessionThread().stop();
}

} // namespace talvex::automation
