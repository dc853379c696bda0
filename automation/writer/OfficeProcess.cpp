#include "automation/writer/OfficeProcess.h"

#include "automation/Automation.h"
#include "automation/writer/WriterLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace talvex::automation::writer {

struct OfficeProcess::State
{
    explicit State(pid_t child) : pid(child) {}

    static constexpr int kRunning = -1;
    // Our child, and the group it leads.
    const pid_t pid;
    std::atomic<int> waitStatus{kRunning};
    // Guarded by the registry's mutex.
    enum class Phase { Unfinished, Settled, Abandoned } phase = Phase::Unfinished;
    // One ending at a time; a second caller waits until the first is through.
    std::mutex ending;
};

namespace {

std::mutex testProgramMutex;
QString testProgram;

QString sofficePath()
{
    {
        std::lock_guard lock(testProgramMutex);
        if (!testProgram.isEmpty())
            return testProgram;
    }
    const QString installed = QStringLiteral(TALVEX_LIBREOFFICE_PROGRAM_DIR "/soffice");
    if (QFileInfo(installed).isExecutable())
        return installed;
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The office must not hold on to our standard channels: a caller reading
// them to the end would wait as long as the office runs.
void quietChannels(posix_spawn_file_actions_t *actions)
{
    posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
}

pid_t spawn(const QString &program, const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // We ignore broken pipes; the office handles its signals on its own.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    quietChannels(&actions);

    pid_t pid = -1;
    const QByteArray path = QFile::encodeName(program);
    const int result =
        posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        qCWarning(writerLog, "posix_spawn %s: %s", path.constData(), std::strerror(result));
        throw Error(QStringLiteral("LibreOffice lässt sich nicht starten (%1).").arg(program));
    }
    return pid;
}

using State = OfficeProcess::State;

// The starts that have not settled yet. Never destroyed: a thread may still
// end a start while the process exits.
struct Starts
{
    std::mutex mutex;
    std::vector<std::shared_ptr<State>> unfinished;
};

Starts &starts()
{
    static auto *registry = new Starts;
    return *registry;
}

void forget(std::vector<std::shared_ptr<State>> &list, const std::shared_ptr<State> &state)
{
    list.erase(std::remove(list.begin(), list.end(), state), list.end());
}

// The state and process group of a process, from /proc/PID/stat.
bool readStat(long pid, char *state, long *group)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char text[512];
    const ssize_t size = ::read(file, text, sizeof text - 1);
    ::close(file);
    if (size <= 0)
        return false;
    text[size] = '\0';
    // The command name comes in parentheses and may hold anything, ")" too.
    const char *afterName = std::strrchr(text, ')');
    return afterName && std::sscanf(afterName + 1, " %c %*d %ld", state, group) == 2;
}

// Whether a process of the group still runs. Zombies count as gone: our own
// child is reaped by its waiter, but a grandchild whose parent has ended goes
// to PID 1, and a PID 1 that does not reap orphans (as in some containers)
// leaves it a zombie for good; it holds nothing any more.
bool groupRuns(pid_t group)
{
    if (::kill(-group, 0) != 0 && errno == ESRCH)
        return false;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return true;
    bool runs = false;
    while (const dirent *entry = ::readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        char state = 0;
        long pgrp = 0;
        if (pid <= 0 || *end != '\0' || !readStat(pid, &state, &pgrp))
            continue;
        if (pgrp == group && state != 'Z' && state != 'X') {
            runs = true;
            break;
        }
    }
    ::closedir(proc);
    return runs;
}

template <typename Done> bool waitUntil(Done done, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// An office gets a moment to go on its own (soffice.bin ends within about a
// second of SIGTERM, also while it shows its fatal-error window); whatever
// is left then is killed.
constexpr auto kTerminateGrace = std::chrono::milliseconds(2000);
constexpr auto kKillWait = std::chrono::milliseconds(2000);
constexpr auto kReapWait = std::chrono::milliseconds(1000);

// soffice is a script that execs oosplash, which starts soffice.bin; none of
// them leaves the group posix_spawn made, so the group is all of the office.
void endGroup(State &state)
{
    const pid_t group = state.pid;
    if (groupRuns(group)) {
        ::kill(-group, SIGTERM);
        if (!waitUntil([group] { return !groupRuns(group); }, kTerminateGrace)) {
            ::kill(-group, SIGKILL);
            if (!waitUntil([group] { return !groupRuns(group); }, kKillWait))
                qCWarning(writerLog, "LibreOffice process group %d does not end", int(group));
        }
    }
    waitUntil([&state] { return state.waitStatus != State::kRunning; }, kReapWait);
}

void abandonStart(const std::shared_ptr<State> &state)
{
    {
        Starts &registry = starts();
        std::lock_guard lock(registry.mutex);
        if (state->phase == State::Phase::Settled)
            return;
        state->phase = State::Phase::Abandoned;
        forget(registry.unfinished, state);
    }
    std::lock_guard ending(state->ending);
    endGroup(*state);
}

} // namespace

std::shared_ptr<OfficeProcess> OfficeProcess::start(const QString &pipeName)
{
    const QString program = sofficePath();
    if (program.isEmpty()) {
        throw Error(QStringLiteral("LibreOffice ist nicht installiert: das Programm soffice "
                                   "wurde nicht gefunden."));
    }
    std::vector<std::string> arguments = {program.toStdString(),
                                          "--accept=pipe,name=" + pipeName.toStdString() +
                                              ";urp;StarOffice.ComponentContext",
                                          "--norestore", "--nologo", "--nodefault"};
    if (!hasDisplay())
        arguments.push_back("--headless");

    std::shared_ptr<State> state;
    {
        // Spawned and registered in one step: whoever abandons the unfinished
        // starts finds every office that has been spawned.
        Starts &registry = starts();
        std::lock_guard lock(registry.mutex);
        state = std::make_shared<State>(spawn(program, arguments));
        registry.unfinished.push_back(state);
    }
    // The office runs on after its connection is gone, so waiting for it is
    // left to a thread of its own.
    std::thread([state] {
        int status = 0;
        while (waitpid(state->pid, &status, 0) < 0) {
            if (errno != EINTR)
                return;
        }
        state->waitStatus = status;
    }).detach();
    return std::shared_ptr<OfficeProcess>(new OfficeProcess(state));
}

bool OfficeProcess::failed(QString *reason) const
{
    const int status = m_state->waitStatus;
    if (status == State::kRunning)
        return false;
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0)
            return false;
        *reason = QStringLiteral("LibreOffice hat sich beim Start mit dem Status %1 beendet.")
                      .arg(WEXITSTATUS(status));
    } else {
        *reason = QStringLiteral("LibreOffice wurde beim Start durch das Signal %1 beendet.")
                      .arg(WTERMSIG(status));
    }
    return true;
}

bool OfficeProcess::handedOver() const
{
    const int status = m_state->waitStatus;
    return status != State::kRunning && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool OfficeProcess::abandoned() const
{
    std::lock_guard lock(starts().mutex);
    return m_state->phase == State::Phase::Abandoned;
}

bool OfficeProcess::settle()
{
    Starts &registry = starts();
    std::lock_guard lock(registry.mutex);
    if (m_state->phase == State::Phase::Abandoned)
        return false;
    m_state->phase = State::Phase::Settled;
    forget(registry.unfinished, m_state);
    return true;
}

void OfficeProcess::abandon()
{
    abandonStart(m_state);
}

void abandonUnfinishedStarts()
{
    std::vector<std::shared_ptr<State>> taken;
    {
        Starts &registry = starts();
        std::lock_guard lock(registry.mutex);
        taken.swap(registry.unfinished);
        for (const std::shared_ptr<State> &state : taken)
            state->phase = State::Phase::Abandoned;
    }
    for (const std::shared_ptr<State> &state : taken) {
        std::lock_guard ending(state->ending);
        endGroup(*state);
    }
}

void setOfficeProgramForTesting(const QString &program)
{
    std::lock_guard lock(testProgramMutex);
    testProgram = program;
}

QString uniquePipeName()
{
    return QStringLiteral("talvex-%1-%2")
        .arg(QString::number(getpid()),
             QString::number(QRandomGenerator::system()->generate64(), 16));
}

} // namespace talvex::automation::writer
