#pragma once

// A private Xvfb for tests and benchmarks that need a real X server.

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Owns the Xvfb child: whatever way main() is left, the server goes with it;
// PDEATHSIG covers the case where this process is killed (e.g. a ctest timeout).
class XvfbServer
{
public:
    ~XvfbServer()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                return;
            ::usleep(100 * 1000);
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }

    // Lets Xvfb pick a free display itself; it writes the number once it accepts clients.
    bool start(const std::string &logPath, std::string *display, std::string *error,
               const char *screen = "1024x768x24")
    {
        int fds[2];
        if (::pipe(fds) != 0) {
            *error = "pipe() failed";
            return false;
        }
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(1);
            ::close(fds[0]);
            const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (log >= 0) {
                ::dup2(log, STDOUT_FILENO);
                ::dup2(log, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            // Without -noreset the server resets whenever its last client leaves, and a
            // client that connects during the reset is refused: under load 6-7 of 800
            // short-lived connections failed that way, none with -noreset. Tests poll
            // with short-lived connections while the program connects.
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten",
                     "tcp", "-noreset", static_cast<char *>(nullptr));
            std::perror("exec Xvfb");
            ::_exit(127);
        }
        ::close(fds[1]);
        if (m_pid < 0) {
            ::close(fds[0]);
            *error = "fork() failed";
            return false;
        }
        std::string number;
        pollfd pfd{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&pfd, 1, 20000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (c != '\n' || number.empty()) {
            const bool exited = ::waitpid(m_pid, nullptr, WNOHANG) == m_pid;
            if (exited)
                m_pid = -1;
            *error =
                std::string(exited ? "Xvfb exited at once" : "Xvfb gave no display within 20 s") +
                " (see " + logPath + ")";
            return false;
        }
        *display = ":" + number;
        return true;
    }

    // Starts the server and points this process's Qt at it; says why on stderr when it cannot.
    bool startForThisProcess(const std::string &logPath)
    {
        std::string display;
        std::string error;
        if (!start(logPath, &display, &error)) {
            std::fprintf(stderr, "FAIL!  : cannot start Xvfb: %s\n", error.c_str());
            return false;
        }
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        return true;
    }

private:
    pid_t m_pid = -1;
};
