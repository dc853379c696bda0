// The program started in a folder of a million files beside a start in an
// empty folder, each as the real program on a private Xvfb: the time from the
// start until the window is on the screen and painted, and the process's peak
// memory once it has nothing more to do. Both in the same run, taken in turns,
// so a busy machine slows both alike; compare the ratios. A start in a folder
// of 100 000 subfolders, all of which the folder list shows, is shown beside.

#include "BenchTree.h"
#include "support/XvfbServer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFiles = 1000000;
constexpr int kFolders = 100000;
constexpr int kRounds = 5;
constexpr unsigned long kOrange = 0xf3970c; // the window's background
constexpr unsigned long kGreen = 0xa8d9aa;  // the text window

struct Start
{
    double shownMs = -1;
    double paintedMs = -1;
    double peakMb = -1;
};

enum class Kind { Files, Folders };

// `count` empty files or folders in `folder`, with umlauts in their names.
bool makeEntries(const QByteArray &folder, int count, Kind kind)
{
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        char name[64];
        if (kind == Kind::Files) {
            std::snprintf(name, sizeof name, "Schöne Grüße %07d.mp3", i);
            const int fd = ::openat(dir, name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            ok = fd >= 0 && ::close(fd) == 0;
        } else {
            std::snprintf(name, sizeof name, "Künstler %06d", i);
            ok = ::mkdirat(dir, name, 0755) == 0;
        }
    }
    ::close(dir);
    return ok;
}

// The program built beside this benchmark, or another build of it named in
// TALVEX_BINARY_OVERRIDE, to compare two builds.
const char *programPath()
{
    const char *other = std::getenv("TALVEX_BINARY_OVERRIDE");
    return other && *other ? other : TALVEX_BINARY;
}

pid_t startProgram(const QByteArray &folder, const std::string &display)
{
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent || ::chdir(folder.constData()) != 0)
        ::_exit(126);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::execl(programPath(), programPath(), static_cast<char *>(nullptr));
    ::_exit(127);
}

double peakMegabytesOf(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// User and system time the process has used, in clock ticks.
long long cpuTicksOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

bool titled(Display *x, Window window, const char *title)
{
    char *name = nullptr;
    const bool match = XFetchName(x, window, &name) && name && std::strcmp(name, title) == 0;
    if (name)
        XFree(name);
    return match;
}

// Whether the window shows its colours: a share of its background and of the text window.
bool painted(Display *x, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage *image = XGetImage(x, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    long orange = 0, green = 0;
    for (int y = 0; y < image->height; ++y) {
        for (int px = 0; px < image->width; ++px) {
            const unsigned long pixel = XGetPixel(image, px, y) & 0xffffff;
            orange += pixel == kOrange;
            green += pixel == kGreen;
        }
    }
    XDestroyImage(image);
    const long pixels = long(attributes.width) * attributes.height;
    return orange >= pixels / 50 && green >= pixels / 100;
}

// Waits up to the deadline for a top-level window of that title to be mapped.
Window waitForMap(Display *x, const char *title, const QElapsedTimer &clock, qint64 deadlineMs)
{
    pollfd pfd{ConnectionNumber(x), POLLIN, 0};
    while (clock.elapsed() < deadlineMs) {
        while (XPending(x)) {
            XEvent event;
            XNextEvent(x, &event);
            if (event.type == MapNotify && titled(x, event.xmap.window, title))
                return event.xmap.window;
        }
        ::poll(&pfd, 1, 100);
    }
    return 0;
}

Start startIn(const QByteArray &folder, const std::string &display)
{
    Start start;
    Display *x = XOpenDisplay(display.c_str());
    if (!x)
        return start;
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    XSync(x, False);

    QElapsedTimer clock;
    clock.start();
    const pid_t pid = startProgram(folder, display);
    const Window window = pid > 0 ? waitForMap(x, "Talvex", clock, 120000) : 0;
    if (window) {
        start.shownMs = clock.nsecsElapsed() / 1e6;
        while (!painted(x, window) && clock.elapsed() < 120000)
            ::usleep(2000);
        start.paintedMs = clock.nsecsElapsed() / 1e6;
        // Work the program goes on with after the first paint counts too:
        // the peak is read once it has used no processor time for a while.
        long long ticks = cpuTicksOf(pid);
        for (int still = 0; still < 5 && clock.elapsed() < 180000;) {
            ::usleep(100000);
            const long long now = cpuTicksOf(pid);
            still = now == ticks ? still + 1 : 0;
            ticks = now;
        }
        start.peakMb = peakMegabytesOf(pid);
    }
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    XCloseDisplay(x);
    return start;
}

struct Medians
{
    double shownMs, paintedMs, peakMb;
};

Medians medians(const std::vector<Start> &starts)
{
    std::vector<double> shown, paintedAt, peak;
    for (const Start &start : starts) {
        shown.push_back(start.shownMs);
        paintedAt.push_back(start.paintedMs);
        peak.push_back(start.peakMb);
    }
    return {bench::median(shown), bench::median(paintedAt), bench::median(peak)};
}

} // namespace

int main()
{
    XvfbServer xvfb;
    std::string display, error;
    if (!xvfb.start("/tmp/bench_window_start-xvfb.log", &display, &error)) {
        std::fprintf(stderr, "cannot start Xvfb: %s\n", error.c_str());
        return 1;
    }
    QTemporaryDir empty, full, folders;
    std::printf("making %d files in one folder and %d subfolders in another ...\n", kFiles,
                kFolders);
    std::fflush(stdout);
    QElapsedTimer making;
    making.start();
    if (!empty.isValid() || !full.isValid() || !folders.isValid() ||
        !makeEntries(QFile::encodeName(full.path()), kFiles, Kind::Files) ||
        !makeEntries(QFile::encodeName(folders.path()), kFolders, Kind::Folders)) {
        std::fprintf(stderr, "cannot make the folders: %s\n", std::strerror(errno));
        return 1;
    }
    std::printf("made in %.1f s\n", making.elapsed() / 1000.0);

    std::vector<Start> emptyStarts, fullStarts, folderStarts;
    for (int round = 0; round < kRounds; ++round) {
        emptyStarts.push_back(startIn(QFile::encodeName(empty.path()), display));
        fullStarts.push_back(startIn(QFile::encodeName(full.path()), display));
        folderStarts.push_back(startIn(QFile::encodeName(folders.path()), display));
        if (emptyStarts.back().peakMb < 0 || fullStarts.back().peakMb < 0 ||
            folderStarts.back().peakMb < 0) {
            std::fprintf(stderr, "the window did not come up (see %s)\n",
                         "/tmp/bench_window_start-xvfb.log");
            return 1;
        }
    }
    const Medians e = medians(emptyStarts), f = medians(fullStarts), d = medians(folderStarts);
    std::printf("window start in an empty folder         median %7.1f ms to shown, %7.1f ms to "
                "painted, peak %5.0f MB (of %d)\n",
                e.shownMs, e.paintedMs, e.peakMb, kRounds);
    std::printf("window start in a folder of 1 M files   median %7.1f ms to shown, %7.1f ms to "
                "painted, peak %5.0f MB (of %d)\n",
                f.shownMs, f.paintedMs, f.peakMb, kRounds);
    const double time = f.paintedMs / e.paintedMs, memory = f.peakMb / e.peakMb;
    std::printf("   1 M files against empty: %.2f x the time to painted, %.2f x the peak memory "
                "(goal at most 1.2 x each)%s\n",
                time, memory, time > 1.2 || memory > 1.2 ? "  MISSED" : "");
    std::printf(
        "window start in a folder of 100 000 subfolders median %7.1f ms to painted, peak "
        "%5.0f MB = %.2f x and %.2f x the empty folder's (the folder list shows them all)\n",
        d.paintedMs, d.peakMb, d.paintedMs / e.paintedMs, d.peakMb / e.peakMb);
    return 0;
}
