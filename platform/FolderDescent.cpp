#include "platform/FolderDescent.h"

#include "platform/FolderSearch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

namespace talvex {

namespace {

// Enough that a walk deeper than this is rare; more would only hold kernel
// memory for nothing.
constexpr int kMostDescriptors = 256;
// The start folder, the innermost one and one being opened.
constexpr int kFewestDescriptors = 3;
// Reading ahead takes half the descriptors, and no more than this: each
// holds a folder read whole in memory until the walk gets to it.
constexpr int kMostReadAhead = 64;
// With fewer, the folders on the way down need them all.
constexpr int kLeastForReadAhead = 16;

int descriptorsOpenNow()
{
    DIR *fds = ::opendir("/proc/self/fd");
    if (!fds)
        return 0;
    int count = 0;
    while (const dirent *entry = ::readdir(fds)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(fds);
    return count - 1; // the one the count itself was read through
}

// Half of what the process may still open: the other half stays for
// whatever runs during the walk's yields.
int defaultDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kMostDescriptors;
    const long free = long(limit.rlim_cur) - descriptorsOpenNow();
    return int(std::clamp(free / 2, long(kFewestDescriptors), long(kMostDescriptors)));
}

} // namespace

FolderDescent::FolderDescent(int descriptors)
    : m_limit(descriptors > 0 ? std::max(descriptors, kFewestDescriptors)
                              : defaultDescriptorLimit())
{
    if (m_limit >= kLeastForReadAhead)
        m_aheadDescriptors = std::min(m_limit / 2, kMostReadAhead);
}

FolderDescent::~FolderDescent() = default;

template <typename Open> bool FolderDescent::withDescriptor(size_t keep, Open open)
{
    if (open())
        return true;
    // Something else in the process took the descriptors the limit counted on.
    if ((errno != EMFILE && errno != ENFILE) || !giveBackOne(keep))
        return false;
    while (giveBackOne(keep)) {
    }
    return open();
}

// Reading ahead pays where a folder's open waits for a disk or a network
// and costs where it does not: on a warm cache an open takes a few
// microseconds, and the threads' hand-over made `talvex-list tree /usr`
// take 0.37 to 0.45 s instead of 0.33 s, its system time 0.29 to 0.37 s
// instead of 0.17 to 0.20 s (measured). An open that waited this long means
// the file system is slow (1 ms an operation on the latency benchmark's,
// more from a cold disk).
const auto kSlowOpen = std::chrono::microseconds(250);

namespace {

// How often this thread has waited of its own accord (for a disk, a
// network, a lock) so far.
long waitsOfThisThread()
{
    struct rusage usage;
    return ::getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_nvcsw : 0;
}

} // namespace

template <typename Open> bool FolderDescent::timedOpen(Open open)
{
    if (m_aheadWanted || m_aheadDescriptors == 0)
        return open();
    if (m_waitsAtLastSlowOpen < 0)
        m_waitsAtLastSlowOpen = waitsOfThisThread();
    const auto began = std::chrono::steady_clock::now();
    const bool opened = open();
    if (std::chrono::steady_clock::now() - began >= kSlowOpen) {
        // On a busy machine a warm open is slow when the thread was put
        // aside for another, and the threads then cost CPU the others want
        // (under two busy loops a warm walk of a million names ran eight of
        // them at twice the CPU). Only an open the thread waited in counts,
        // as far as telling them apart since the last slow open goes.
        const long waits = waitsOfThisThread();
        if (waits != m_waitsAtLastSlowOpen)
            m_aheadWanted = true;
        m_waitsAtLastSlowOpen = waits;
    }
    return opened;
}

bool FolderDescent::enterStart(const QByteArray &path)
{
    while (!m_levels.empty())
        leave();
    auto level = freshLevel();
    level->nameInParent = path.isEmpty() ? QByteArray(".") : path;
    if (!timedOpen([&] { return level->read.open(AT_FDCWD, level->nameInParent.constData()); })) {
        m_lastSkip = FolderSkip::Unreadable;
        m_lastError = level->read.error();
        return false;
    }
    m_walked.rememberStart(level->read.device(), level->read.inode());
    level->read.readEntries();
    m_levels.push_back(std::move(level));
    ++m_open;
    readAheadOfInnermost();
    return true;
}

bool FolderDescent::enter(const char *rawName)
{
    const size_t parent = m_levels.size() - 1;
    const int at = innermostDescriptor();
    if (at < 0) {
        m_lastSkip = FolderSkip::Unreadable;
        m_lastError = ENOENT; // the folder the walk was in has gone
        return false;
    }
    roomForOneMore(parent);
    auto level = freshLevel();
    level->nameInParent = rawName;
    bool entriesRead = false;
    // A read made ahead, else the walk's own, as if there were no threads.
    if (!takeReadAhead(rawName, level->read, entriesRead) && !timedOpen([&] {
            return withDescriptor(parent, [&] { return level->read.open(at, rawName); });
        })) {
        m_lastSkip = FolderSkip::Unreadable;
        m_lastError = level->read.error();
        keepForReuse(std::move(level));
        return false;
    }
    // Decided before a single entry is read: a folder of /proc or one listed
    // before costs one open, not a read.
    m_lastSkip = m_walked.admit(level->read.fd(), level->read.device(), level->read.inode(),
                                m_levels[parent]->read.device());
    if (m_lastSkip != FolderSkip::None) {
        keepForReuse(std::move(level)); // closes the folder
        return false;
    }
    if (!entriesRead)
        level->read.readEntries();
    m_levels.push_back(std::move(level));
    ++m_open;
    readAheadOfInnermost();
    return true;
}

void FolderDescent::leave()
{
    Level &level = *m_levels.back();
    for (const ReadAhead::JobRef &job : level.ahead)
        m_readAhead->abandon(job);
    level.ahead.clear();
    if (level.read.fd() >= 0)
        --m_open;
    keepForReuse(std::move(m_levels.back()));
    m_levels.pop_back();
}

// Each folder of a warm tree walk took a level of its own and freed it again:
// allocating, growing and freeing its blocks was a tenth of the walk's time
// outside the kernel. A level that grew big for a large folder is let go, so
// what the walk holds stays that of the folders open at once.
std::unique_ptr<FolderDescent::Level> FolderDescent::freshLevel()
{
    if (m_spareLevels.empty())
        return std::make_unique<Level>();
    std::unique_ptr<Level> level = std::move(m_spareLevels.back());
    m_spareLevels.pop_back();
    return level;
}

void FolderDescent::keepForReuse(std::unique_ptr<Level> level)
{
    constexpr size_t kKeptLevelBytes = 256 * 1024;
    constexpr size_t kKeptLevels = 64;
    level->read.close();
    if (level->read.heldBytes() <= kKeptLevelBytes && m_spareLevels.size() < kKeptLevels)
        m_spareLevels.push_back(std::move(level));
}

void FolderDescent::readAheadOfInnermost()
{
    if (m_aheadDescriptors == 0 || !m_aheadWanted)
        return;
    Level &level = *m_levels.back();
    const FolderRead &read = level.read;
    std::vector<QByteArray> names;
    for (const FolderItem &item : read.items()) {
        if (item.isDirectory() && passesAttributeMask(item.attributes, m_aheadMask) &&
            !read.isDotOrDotDot(item))
            names.emplace_back(read.rawName(item), qsizetype(item.rawLength));
    }
    if (names.empty())
        return;
    if (!m_readAhead)
        m_readAhead = std::make_unique<ReadAhead>(m_aheadDescriptors);
    const std::vector<ReadAhead::JobRef> jobs = m_readAhead->queue(read.fd(), read.device(), names);
    level.ahead.assign(jobs.begin(), jobs.end());
}

bool FolderDescent::takeReadAhead(const char *rawName, FolderRead &read, bool &entriesRead)
{
    std::deque<ReadAhead::JobRef> &ahead = m_levels.back()->ahead;
    // Most often the first; one passed over is dropped, as the walk goes on
    // in the order the reads were queued in. A folder not read ahead (a
    // hidden one, say) leaves the others queued.
    const auto job = std::find_if(ahead.begin(), ahead.end(), [&](const ReadAhead::JobRef &j) {
        return m_readAhead->nameOf(j) == rawName;
    });
    if (job == ahead.end())
        return false;
    const ReadAhead::JobRef taken = *job;
    for (auto passed = ahead.begin(); passed != job; ++passed)
        m_readAhead->abandon(*passed);
    ahead.erase(ahead.begin(), job + 1);
    return m_readAhead->take(taken, read, entriesRead);
}
bool FolderDescent::findFirstBelow(FolderSearch &search, const QByteArray &pattern,
                                   quint32 attributeMask)
{
    const int at = innermostDescriptor();
    return at >= 0 && search.findFirstIn(at, pattern, attributeMask);
}

int FolderDescent::innermostDescriptor()
{
    const size_t innermost = m_levels.size() - 1;
    if (m_levels[innermost]->read.fd() >= 0)
        return m_levels[innermost]->read.fd();
    // The start folder never gives its descriptor back, so an open ancestor exists.
    size_t first = innermost;
    while (m_levels[first - 1]->read.fd() < 0)
        --first;
    for (size_t i = first; i <= innermost; ++i) {
        const int at = m_levels[i - 1]->read.fd();
        roomForOneMore(i - 1);
        FolderRead &read = m_levels[i]->read;
        // Renamed or replaced since it was read: the walk does not go on in a
        // folder that is no longer the one it listed.
        if (!withDescriptor(i - 1,
                            [&] { return read.reopen(at, m_levels[i]->nameInParent.constData()); }))
            return -1;
        ++m_open;
        ++m_reopened;
    }
    return m_levels[innermost]->read.fd();
}

void FolderDescent::roomForOneMore(size_t keep)
{
    if (m_open >= m_limit - m_aheadDescriptors)
        giveBackOne(keep);
}

bool FolderDescent::giveBackOne(size_t keep)
{
    // Highest up first: the walk comes back to those last.
    for (size_t i = 1; i + 1 < m_levels.size(); ++i) {
        FolderRead &read = m_levels[i]->read;
        if (i == keep || read.fd() < 0)
            continue;
        read.close();
        --m_open;
        return true;
    }
    return false;
}

} // namespace talvex
