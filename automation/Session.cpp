#include "automation/Session.h"

#include "automation/Backend.h"
#include "automation/PluginLoader.h"
#include "automation/SessionCall.h"
#include "automation/SessionHost.h"
#include "automation/SessionObject.h"
#include "automation/SessionThread.h"

#include <QHash>

#include <atomic>

namespace talvex::automation {

namespace {

QHash<QString, Backend *> &testBackends()
{
    static QHash<QString, Backend *> backends;
    return backends;
}

Backend *backendFor(const QString &programId)
{
    const QString key = programId.toLower();
    if (Backend *backend = testBackends().value(key))
        return backend;
    if (hasPlugin(key))
        return pluginBackend(key);
    throw Error(QStringLiteral("Ungültige Klassenzeichenfolge: ") + programId);
}

} // namespace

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
                       return sessionValue(Value(backend->createApplication(key, sessionHost())));
                   },
                   CallBound::Creation)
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

void shutdownSession()
{
    const QList<Backend *> backends = testBackends().values() + loadedPluginBackends();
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
            CallBound::Shutdown);
    } catch (const Error &) {
        sessionThread().leaveRunning();
        return;
    }
    sessionThread().stop();
}

} // namespace talvex::automation
