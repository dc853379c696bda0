#include "automation/Session.h"

#include "automation/Backend.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLibrary>
#include <QLoggingCategory>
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

// What the layer tells whoever looks into a fault; QT_LOGGING_RULES switches it.
Q_LOGGING_CATEGORY(automationLog, "talvex.automation")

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

using Clock = std::chrono::steady_clock;

struct Outcome
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    Value result;
    QString errorText;
    // When the call last told that it got on; the bound counts from then.
    Clock::time_point lastProgress;
};

// The outcome of the call the session thread is running, for its progress.
thread_local Outcome *runningOutcome = nullptr;

// How long the caller waits for a call's end before it serves its events
// again: short enough for paint and clipboard requests, and the bound of
// the call does not depend on any timer of the caller being delivered.
constexpr auto ServeEventsEvery = std::chrono::milliseconds(10);

// Runs work on the session thread and waits for it, serving the caller's
// events except user input.
Value runInSession(std::function<Value()> work, int deadlineMs)
{
    auto outcome = std::make_shared<Outcome>();
    outcome->lastProgress = Clock::now();
    sessionThread().post([outcome, work = std::move(work)] {
        Value result;
        QString errorText;
        runningOutcome = outcome.get();
        try {
            result = work();
        } catch (const std::exception &error) {
            errorText = QString::fromUtf8(error.what());
            if (errorText.isEmpty())
                errorText = QStringLiteral("Unbekannter Fehler der Automatisierung");
        } catch (...) {
            errorText = QStringLiteral("Unbekannter Fehler der Automatisierung");
        }
        runningOutcome = nullptr;
        {
            std::lock_guard lock(outcome->mutex);
            outcome->result = std::move(result);
            outcome->errorText = errorText;
            outcome->done = true;
        }
        outcome->finished.notify_all();
    });

    const auto bound = std::chrono::milliseconds(deadlineMs);
    for (;;) {
        Clock::time_point deadline;
        {
            std::unique_lock lock(outcome->mutex);
            outcome->finished.wait_for(lock, ServeEventsEvery,
                                       [&outcome] { return outcome->done; });
            if (outcome->done) {
                if (!outcome->errorText.isEmpty())
                    throw Error(outcome->errorText);
                return std::move(outcome->result);
            }
            // From when the call was asked for, or when it last got on.
            deadline = outcome->lastProgress + bound;
        }
        if (Clock::now() >= deadline)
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

class SessionHost : public BackendHost
{
public:
    // A long call, e.g. a paste of many lines, gets on in steps: only a step
    // that takes too long means the application hangs, not the whole call.
    void progressing() override
    {
        if (Outcome *outcome = runningOutcome) {
            std::lock_guard lock(outcome->mutex);
            outcome->lastProgress = Clock::now();
        }
    }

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

SessionHost &sessionHost()
{
    static SessionHost host;
    return host;
}

// The backend of each program id is a plugin of its own.
struct Plugin
{
    const char *programId;
    const char *fileName;
};
constexpr Plugin kPlugins[] = {
    {"word.application", "talvex-writer.so"},
};

const Plugin *pluginFor(const QString &key)
{
    for (const Plugin &plugin : kPlugins) {
        if (key == QLatin1String(plugin.programId))
            return &plugin;
    }
    return nullptr;
}

QHash<QString, Backend *> &testBackends()
{
    static QHash<QString, Backend *> backends;
    return backends;
}

QHash<QString, QString> &testPluginFiles()
{
    static QHash<QString, QString> files;
    return files;
}

// Loaded once each, when first needed; they live until the process ends.
QHash<QString, Backend *> &loadedBackends()
{
    static QHash<QString, Backend *> backends;
    return backends;
}

// The plugin's backend, or nullptr with the reason. A plugin built for
// another version of the backend contract is not used at all: its objects
// would not fit what the session expects of them.
Backend *loadBackend(const QString &file, QString *reason)
{
    QLibrary plugin(file);
    using Version = int (*)();
    const auto version = reinterpret_cast<Version>(plugin.resolve(BackendVersionSymbol));
    if (!version) {
        *reason = file + QStringLiteral(": ") + plugin.errorString();
        return nullptr;
    }
    if (version() != BackendInterfaceVersion) {
        *reason = QStringLiteral("%1: built for version %2 of the backend contract, not %3")
                      .arg(file)
                      .arg(version())
                      .arg(BackendInterfaceVersion);
        return nullptr;
    }
    using Entry = Backend *(*)();
    const auto entry = reinterpret_cast<Entry>(plugin.resolve(BackendEntrySymbol));
    if (!entry) {
        *reason = file + QStringLiteral(": ") + plugin.errorString();
        return nullptr;
    }
    return entry();
}

Backend *pluginBackend(const QString &key)
{
    if (Backend *backend = loadedBackends().value(key))
        return backend;
    const QString testFile = testPluginFiles().value(key);
    const QStringList candidates =
        testFile.isEmpty() ? pluginSearchPaths(key, QCoreApplication::applicationDirPath())
                           : QStringList{testFile};
    QStringList failures;
    for (const QString &candidate : candidates) {
        if (!QFile::exists(candidate))
            continue;
        QString reason;
        if (Backend *backend = loadBackend(candidate, &reason)) {
            loadedBackends().insert(key, backend);
            return backend;
        }
        failures.append(reason);
    }
    // The loader's reasons are English; they go to the log.
    if (!failures.isEmpty())
        qCWarning(automationLog, "%s", qPrintable(failures.join(QLatin1Char('\n'))));
    throw Error(QStringLiteral("Die Textverarbeitung kann nicht geladen werden."));
}

Backend *backendFor(const QString &programId)
{
    const QString key = programId.toLower();
    if (Backend *backend = testBackends().value(key))
        return backend;
    if (pluginFor(key))
        return pluginBackend(key);
    throw Error(QStringLiteral("Ungültige Klassenzeichenfolge: ") + programId);
}

} // namespace

QStringList pluginSearchPaths(const QString &programId, const QString &programDir)
{
    const Plugin *plugin = pluginFor(programId.toLower());
    if (!plugin)
        return {};
    const QString file = QLatin1String(plugin->fileName);
    return {QDir::cleanPath(programDir + QStringLiteral("/" TALVEX_PLUGIN_INSTALL_DIR "/") + file),
            QStringLiteral(TALVEX_PLUGIN_BUILD_DIR "/") + file};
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
                       return wrapped(Value(backend->createApplication(key, sessionHost())));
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

void setPluginFileForTesting(const QString &programId, const QString &file)
{
    if (file.isEmpty())
        testPluginFiles().remove(programId.toLower());
    else
        testPluginFiles().insert(programId.toLower(), file);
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
    const QList<Backend *> backends = testBackends().values() + loadedBackends().values();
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
