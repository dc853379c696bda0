// talvex-list where the disk is slow or the folders are big, against `find`
// in the same run: a tree behind a file system that answers each operation
// after 1 ms (latencyfs, a FUSE program of this folder); a tree of a million
// names read from a dropped cache; the same tree warm, in CPU time against
// walk_floor, the least a one-thread walk can cost; one folder of a million
// files, by time and peak memory. `bench_walk_io [NAMES]` (default 1 000 000)
// sizes the big cases; TALVEX_LIST in the environment names another
// talvex-list to time, an earlier build's.

#include "BenchTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

const int kRounds = 3;

QByteArray talvexList()
{
    const QByteArray other = qgetenv("TALVEX_LIST");
    return other.isEmpty() ? QByteArray(TALVEX_LIST) : other;
}

struct Medians
{
    double ms;
    double cpuMs;
    double peakMb;
    bool ok;
};

Medians medians(const std::vector<bench::Run> &runs)
{
    std::vector<double> ms, cpu, peak;
    bool ok = true;
    for (const bench::Run &run : runs) {
        ms.push_back(run.ms);
        cpu.push_back(run.cpuMs);
        peak.push_back(run.peakMb);
        ok = ok && run.ok;
    }
    return {bench::median(ms), bench::median(cpu), bench::median(peak), ok};
}

// Each program run `rounds` times, in turns, each run after `before`.
template <typename Before>
std::vector<Medians> inTurns(const std::vector<std::vector<QByteArray>> &programs, Before before,
                             int rounds = kRounds)
{
    std::vector<std::vector<bench::Run>> runs(programs.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < programs.size(); ++i) {
            before();
            runs[i].push_back(bench::runProgram(programs[i]));
        }
    }
    std::vector<Medians> result;
    for (const auto &r : runs)
        result.push_back(medians(r));
    return result;
}

const char *goal(double ratio, double most)
{
    return ratio > most ? "  MISSED" : "";
}

void printRatio(const char *what, const Medians &m, const Medians &find, double most)
{
    std::printf("%-34s median %8.1f ms = %.2f x find (goal at most %.2f x)%s%s\n", what, m.ms,
                m.ms / find.ms, most, goal(m.ms / find.ms, most), m.ok ? "" : "  FAILED");
}

// The latencyfs program mounted on `mountPoint` over `source` until destroyed.
class SlowMount
{
public:
    SlowMount(const QByteArray &source, const QByteArray &mountPoint) : m_mountPoint(mountPoint)
    {
        const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fuse < 0) {
            m_why = QByteArray("/dev/fuse cannot be opened: ") + std::strerror(errno);
            return;
        }
        ::close(fuse);
        int ready[2];
        if (::pipe(ready) != 0) {
            m_why = "no pipe";
            return;
        }
        const QByteArray readyFd = QByteArray::number(ready[1]);
        const char *argv[] = {LATENCYFS, source.constData(),  mountPoint.constData(),
                              "1000",    readyFd.constData(), nullptr};
        if (::posix_spawn(&m_pid, LATENCYFS, nullptr, nullptr, const_cast<char **>(argv),
                          environ) != 0) {
            m_why = "latencyfs cannot be started";
            m_pid = 0;
        }
        ::close(ready[1]);
        char byte = 0;
        // The byte comes once the kernel has the mount; end of file when it failed.
        if (m_pid && ::read(ready[0], &byte, 1) != 1) {
            m_why = "latencyfs could not mount (see its message above)";
            ::waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
        ::close(ready[0]);
    }
    ~SlowMount()
    {
        if (!m_pid)
            return;
        bench::timeProgram({"fusermount3", "-u", m_mountPoint});
        ::waitpid(m_pid, nullptr, 0);
    }
    bool mounted() const { return m_pid != 0; }
    const QByteArray &why() const { return m_why; }

private:
    QByteArray m_mountPoint;
    QByteArray m_why;
    pid_t m_pid = 0;
};

void latencyCase()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray source = root + "/source", mountPoint = root + "/slow";
    const bench::TreeShape shape{20, 20, 50};
    if (!dir.isValid() || ::mkdir(source.constData(), 0755) != 0 ||
        ::mkdir(mountPoint.constData(), 0755) != 0 || !bench::makeTree(source, shape)) {
        std::printf("latency: could not make the tree\n");
        return;
    }
    SlowMount mount(source, mountPoint);
    if (!mount.mounted()) {
        std::printf("latency: skipped, %s\n", mount.why().constData());
        return;
    }
    const auto m =
        inTurns({{"find", mountPoint, "-type", "f"}, {talvexList(), "tree", mountPoint}}, [] {});
    std::printf("latency: %lld names, 1 ms an operation; find median %.1f ms\n",
                bench::names(shape), m[0].ms);
    printRatio("talvex-list tree, 1 ms latency", m[1], m[0], 0.5);
    std::fflush(stdout);
}

bool dropCaches()
{
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::sync();
    const bool ok = ::write(fd, "3", 1) == 1;
    ::close(fd);
    return ok;
}

void treeCases(qint64 wanted)
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const int tops = int(std::max<qint64>(1, wanted / (100 * 50)));
    const bench::TreeShape shape{tops, 100, 50};
    std::printf("making a tree of %lld names ...\n", bench::names(shape));
    std::fflush(stdout);
    if (!dir.isValid() || !bench::makeTree(root, shape)) {
        std::printf("could not make the tree\n");
        return;
    }
    const double names = double(bench::names(shape));
    // The million files just made are still being written out: a warm run
    // meant the disk's work of making them in some rounds and not in others.
    ::sync();
    bench::timeFind(root);
    // Seven rounds: with three, one slow turn of this machine for one program
    // was its median often enough (a warm walk's CPU moved by a third from
    // one run to the next, measured).
    const auto warm = inTurns(
        {{"find", root, "-type", "f"}, {WALK_FLOOR, root}, {talvexList(), "tree", root}}, [] {}, 7);
    std::printf("warm: find median %.1f ms, walk_floor %.1f ms (CPU %.1f ms = %.3f us a name)\n",
                warm[0].ms, warm[1].ms, warm[1].cpuMs, warm[1].cpuMs * 1000 / names);
    printRatio("talvex-list tree, warm", warm[2], warm[0], 0.65);
    const double cpuRatio = warm[2].cpuMs / warm[1].cpuMs;
    std::printf("talvex-list tree CPU %.1f ms = %.3f us a name = %.2f x walk_floor (goal at most "
                "1.3 x)%s, peak %.0f MB\n",
                warm[2].cpuMs, warm[2].cpuMs * 1000 / names, cpuRatio, goal(cpuRatio, 1.3),
                warm[2].peakMb);
    std::fflush(stdout);

    if (!dropCaches()) {
        std::printf("cold: skipped, the caches cannot be dropped (needs root)\n");
        return;
    }
    const auto cold =
        inTurns({{"find", root, "-type", "f"}, {talvexList(), "tree", root}}, [] { dropCaches(); });
    std::printf("cold: find median %.1f ms\n", cold[0].ms);
    printRatio("talvex-list tree, cold cache", cold[1], cold[0], 0.8);
    std::fflush(stdout);
}

void flatCase(qint64 files)
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray flat = root + "/flach";
    std::printf("making one folder of %lld files ...\n", files);
    std::fflush(stdout);
    if (!dir.isValid() || ::mkdir(flat.constData(), 0755) != 0)
        return;
    for (qint64 i = 0; i < files; ++i) {
        if (!bench::makeFile(flat + '/' +
                             QString::asprintf("Aufnahme %07lld – Grüße.mp3", i).toUtf8())) {
            std::printf("could not make the files\n");
            return;
        }
    }
    bench::timeFind(flat);
    const auto m = inTurns({{"find", flat, "-type", "f"},
                            {"ls", flat},
                            {talvexList(), "contents", root},
                            {talvexList(), "tree", flat}},
                           [] {});
    std::printf("flat: find median %.1f ms, peak %.0f MB; ls %.1f ms = %.2f x find, peak %.0f MB\n",
                m[0].ms, m[0].peakMb, m[1].ms, m[1].ms / m[0].ms, m[1].peakMb);
    const char *names[] = {"talvex-list contents, flat folder", "talvex-list tree, flat folder"};
    for (int i = 0; i < 2; ++i) {
        printRatio(names[i], m[size_t(i) + 2], m[0], 2.0);
        std::printf("%-34s peak %.0f MB (goal at most 150 MB)%s\n", "", m[size_t(i) + 2].peakMb,
                    m[size_t(i) + 2].peakMb > 150 ? "  MISSED" : "");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 names = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    if (names <= 0) {
        std::printf("usage: bench_walk_io [NAMES]\n");
        return 2;
    }
    latencyCase();
    treeCases(names);
    flatCase(names);
    return 0;
}
