#pragma once

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

// Runs a check in a child process, for what must not touch the test itself
// (dropped rights, a lower resource limit). Returns the check's result; false
// when the child could not be made or did not end normally.
inline bool inChildProcess(const std::function<bool()> &check)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(check() ? 0 : 1);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
