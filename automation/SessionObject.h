#pragma once

#include "automation/Automation.h"

namespace talvex::automation {

// The value as the caller gets it: an object in it stands for the backend's
// object on the caller's side, and every member access on it and its final
// release go to the session thread. Called on the session thread, so that a
// result the caller no longer waits for is still released there.
Value sessionValue(Value value);

} // namespace talvex::automation
