#pragma once

#include "automation/Automation.h"

// The contract between the automation layer and a backend that provides the
// application objects. A backend's objects are only ever used on the one
// session thread the layer runs for them: creation, every member access and
// every release happen there.
namespace talvex::automation {

// What the layer offers a backend; callable from the session thread.
class BackendHost
{
public:
    virtual ~BackendHost() = default;
    // The clipboard's plain text as this process reads it ("" when it holds none).
    virtual QString clipboardText() = 0;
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
};

} // namespace talvex::automation

// A backend plugin exports this function; the returned backend lives until
// the process ends.
extern "C" talvex::automation::Backend *talvex_automation_backend();
