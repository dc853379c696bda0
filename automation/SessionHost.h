#pragma once

#include "automation/Backend.h"

namespace talvex::automation {

// What the session offers every backend: the clipboard of this process and
// the progress of the call running.
BackendHost &sessionHost();

} // namespace talvex::automation
