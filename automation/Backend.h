#pragma once

#include "automation/Automation.h"

#include <QtPlugin>

// The contract between the automation layer and a backend that provides the
// application objects. A backend's objects are only ever used on the one
// session thread the layer runs for them: creation, every member access and
// every release happen there. Only abandonUnfinishedStarts() comes from
// other threads.
namespace talvex::automation {

// What the layer offers a backend; callable from the session thread.
class BackendHost
{
public:
    virtual ~BackendHost() = default;
    // The clipboard's plain text as this process reads it ("" when it holds none).
    virtual QString clipboardText() = 0;
    // A long member call tells now and then that the application got on with
    // it; each time, the call's bound starts anew. Only from the call itself.
    virtual void progressing() {}
};

class Backend
{
public:
    virtual ~Backend() = default;
    // A new application object for the program id (already matched without
    // regard to case). Throws Error when the application cannot be reached.
    virtual ObjectRef createApplication(const QString &programId, BackendHost &host) = 0;
    // Last call, after every object has been released: drop connections.
    // Must not end applications the user keeps working with.
    virtual void shutdown() {}
    // Ends what a creation started that has not become a working application
    // yet, e.g. a program still starting, so that nothing of it stays behind
    // and a session thread stuck waiting on it comes free. Called from any
    // thread, also while the session thread is inside createApplication();
    // bounded. Applications already reached are left alone.
    virtual void abandonUnfinishedStarts() {}
};

// What a backend plugin's root object offers: its backend, which lives until
// the process ends (the root object itself may go before).
class BackendPlugin
{
public:
    virtual ~BackendPlugin() = default;
    virtual Backend *backend() = 0;
};

} // namespace talvex::automation

// The interface id names the version of this contract, raised with every
// change to Backend, BackendHost or BackendPlugin. The session takes a plugin
// only when it was built for the same one, since another layout of these
// classes would be undefined behaviour.
#define TALVEX_BACKEND_PLUGIN_IID "org.talvex.automation.BackendPlugin/4"
Q_DECLARE_INTERFACE(talvex::automation::BackendPlugin, TALVEX_BACKEND_PLUGIN_IID)
