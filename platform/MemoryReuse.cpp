#include "platform/MemoryReuse.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace talvex {

void keepFreedMemoryForReuse()
{
    // The text window's buffers grow by a sixth at a time, each growth a new
    // block that glibc maps fresh and unmaps on free, so every page of a big
    // text was faulted in again and again; in this machine's VM a fault is
    // dear. Blocks up to 32 MiB from the heap, whose freed top is kept up to
    // 128 MiB: adding a million lines took 0.44-0.60 s instead of 0.73-0.99 s.
    // Blocks above 32 MiB stay mapped, so a folder's names still grow by
    // remapping, and a window emptied gives most of its text back.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
}

namespace {

constexpr const char *kTunables = "GLIBC_TUNABLES";
constexpr const char *kHugePages = "glibc.malloc.hugetlb=1";
// Set for the new start only: the tunables as they were, "-" for none.
constexpr const char *kTunablesBefore = "TALVEX_TUNABLES_BEFORE";

bool hugePagesOnlyWhenAsked()
{
    std::FILE *file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
    if (!file)
        return false;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    return read && std::strstr(line, "[madvise]") != nullptr;
}

void restoreTunables(const char *before)
{
    if (std::strcmp(before, "-") == 0)
        ::unsetenv(kTunables);
    else
        ::setenv(kTunables, before, 1);
    ::unsetenv(kTunablesBefore);
}

} // namespace

// A fault costs 12-15 us a page in this machine's VM and 0.4 us a page of a
// huge page's share (256 MiB touched: 0.8-1.0 s against 28 ms). A million
// lines in the text window are 37 MB of text and 8 MB of line starts,
// faulted in more than once as they grow: the window's contents run of a
// million names took 1.15-1.32 s with huge pages against 1.32-2.01 s without
// (medians of five, runs alternating). glibc reads its tunables only as a
// program starts, hence the new start: the dynamic loader's work once more,
// a few milliseconds of the 31 ms a whole start and end of the program takes
// to print its version. Where the kernel gives huge pages to all memory, or
// to none, there is nothing to ask for.
void startAgainWithHugePages(char **argv)
{
    if (const char *before = std::getenv(kTunablesBefore)) {
        const std::string kept = before; // restoreTunables changes the environment
        restoreTunables(kept.c_str());
        return;
    }
    const char *tunables = std::getenv(kTunables);
    if ((tunables && std::strstr(tunables, "glibc.malloc.hugetlb")) || !hugePagesOnlyWhenAsked())
        return;
    const std::string before = tunables && *tunables ? tunables : "-";
    const std::string wanted = before == "-" ? std::string(kHugePages) : before + ':' + kHugePages;
    // By its path, not by /proc/self/exe: the process is known by the name
    // of the file it runs ("exe" otherwise, in ps and top).
    char program[4096];
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0 || length >= ssize_t(sizeof program) - 1)
        return;
    program[length] = '\0';
    ::setenv(kTunablesBefore, before.c_str(), 1);
    ::setenv(kTunables, wanted.c_str(), 1);
    ::execv(program, argv);
    restoreTunables(before.c_str()); // not started again: go on as before
}

} // namespace talvex
