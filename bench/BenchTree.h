#pragma once

// Shared by the listing benchmarks: a media-like folder tree made on disk,
// and `find` timed on it for comparison.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace bench {

struct TreeShape
{
    int topFolders;
    int foldersEach;    // below each top folder
    int filesPerFolder; // in each of those, one of them hidden
};

inline bool makeFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Artist folders holding album folders holding tracks, with umlauts and a
// hidden picture per album.
inline bool makeTree(const QByteArray &root, const TreeShape &shape)
{
    for (int a = 0; a < shape.topFolders; ++a) {
        const QByteArray artist =
            root + '/' + QString::asprintf("Künstler %03d – Die Ärzte", a).toUtf8();
        if (::mkdir(artist.constData(), 0755) != 0)
            return false;
        for (int b = 0; b < shape.foldersEach; ++b) {
            const QByteArray album =
                artist + '/' +
                QString::asprintf("Album %02d (Größte Hits %d)", b, 1980 + b % 40).toUtf8();
            if (::mkdir(album.constData(), 0755) != 0)
                return false;
            if (!makeFile(album + "/.folder.jpg"))
                return false;
            for (int t = 1; t < shape.filesPerFolder; ++t) {
                const QByteArray track =
                    album + '/' + QString::asprintf("%02d - Schöne Grüße aus Köln.mp3", t).toUtf8();
                if (!makeFile(track))
                    return false;
            }
        }
    }
    return true;
}

inline qint64 names(const TreeShape &shape)
{
    return qint64(shape.topFolders) * shape.foldersEach * shape.filesPerFolder;
}

// A program run to its end, its output thrown away; milliseconds, or -1
// when it could not be run or did not end with 0.
// `quiet`: standard error goes to /dev/null as well, and an exit status of 1
// (something could not be read, as over a whole disk) counts as done.
inline double timeProgram(const std::vector<QByteArray> &arguments, bool quiet = false)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    int status = 0;
    const bool ok = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                    ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                    (WEXITSTATUS(status) == 0 || (quiet && WEXITSTATUS(status) == 1));
    const double ms = clock.nsecsElapsed() / 1e6;
    posix_spawn_file_actions_destroy(&actions);
    return ok ? ms : -1;
}

// A program's run to its end, its output thrown away: the wall time, the CPU
// time of all its threads and its peak memory; `ok` false when it could not
// be run or did not end with 0.
struct Run
{
    double ms = -1;
    double cpuMs = -1;
    double peakMb = -1;
    bool ok = false;
};

inline Run runProgram(const std::vector<QByteArray> &arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    int status = 0;
    rusage usage{};
    Run run;
    run.ok = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
             ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) &&
             WEXITSTATUS(status) == 0;
    run.ms = clock.nsecsElapsed() / 1e6;
    posix_spawn_file_actions_destroy(&actions);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    run.peakMb = usage.ru_maxrss / 1024.0;
    return run;
}

// `find DIR -type f`, its output thrown away; milliseconds, or -1.
inline double timeFind(const QByteArray &root)
{
    return timeProgram({"find", root, "-type", "f"});
}

// `find -L` over a folder holding a link to "/", told to leave out the
// kernel's file systems below the link as the walk does; it still lists a
// folder once for every way to it that is no loop.
inline double timeFindThroughRootLink(const QByteArray &folder, const QByteArray &link)
{
    return timeProgram({"find", "-L", folder, "(", "-path", link + "/proc", "-o", "-path",
                        link + "/sys", "-o", "-path", link + "/dev", ")", "-prune", "-o", "-type",
                        "f", "-print"},
                       true);
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double peakMegabytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace bench
