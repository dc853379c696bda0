#pragma once

#include "support/ChildProcess.h"

#include <grp.h>

// Root reads and writes every folder, so a folder closed to the user can only
// be tested without root's rights.

// Drops this process's rights to those of user "nobody", root's groups
// included, when it runs as root. False when that fails.
inline bool dropToOrdinaryUser()
{
    return ::geteuid() != 0 ||
           (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0);
}

// Runs a check as an ordinary user in a child process. Returns the check's
// result; false when the child could not drop its rights.
inline bool asOrdinaryUser(const std::function<bool()> &check)
{
    return inChildProcess([&check] { return dropToOrdinaryUser() && check(); });
}
