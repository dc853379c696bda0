#pragma once

#include "support/ChildProcess.h"

// Runs a check as user "nobody" in a child process: root reads every folder, so
// a folder closed to the user can only be tested without root's rights.
// Returns the check's result; false when the child could not drop its rights.
inline bool asOrdinaryUser(const std::function<bool()> &check)
{
    return inChildProcess([&check] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return false;
        return check();
    });
}
