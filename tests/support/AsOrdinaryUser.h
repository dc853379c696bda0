#pragma once

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

// Runs a check as user "nobody" in a child process: root reads every folder, so
// a folder closed to the user can only be tested without root's rights.
// Returns the check's result; false when the child could not drop its rights.
inline bool asOrdinaryUser(const std::function<bool()> &check)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
