#pragma once

#include "automation/Automation.h"

#include <functional>

namespace talvex::automation {

// How long a call on the session thread may take before the caller gives up.
enum class CallBound { Creation, Member, Shutdown };

// Runs work on the session thread and waits for it, serving the caller's
// events except user input. Throws Error with the work's own text when it
// fails, or when it neither ends nor reports progress within its bound.
Value runInSession(std::function<Value()> work, CallBound bound);

// From the work on the session thread: it got on, its bound starts anew.
void reportProgress();

} // namespace talvex::automation
