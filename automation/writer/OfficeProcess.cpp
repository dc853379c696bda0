#include "automation/writer/OfficeProcess.h"

#include "automation/Automation.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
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
    static constexpr int running = -1;
    std::atomic<int> waitStatus{running};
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
        throw Error(QStringLiteral("LibreOffice lässt sich nicht starten (%1): %2")
                        .arg(program, QString::fromLocal8Bit(std::strerror(result))));
    }
    return pid;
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

    const pid_t pid = spawn(program, arguments);
    auto state = std::make_shared<State>();
    // The office runs on after its connection is gone, so waiting for it is
    // left to a thread of its own.
    std::thread([state, pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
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
    if (status == State::running)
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
