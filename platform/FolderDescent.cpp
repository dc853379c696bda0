#include "platform/FolderDescent.h"

#include "platform/FolderSearch.h"

#include <algorithm>
#include <cerrno>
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

bool FolderDescent::enterStart(const QByteArray &path)
{
    while (!m_levels.empty())
        leave();
    auto level = std::make_unique<Level>();
    level->nameInParent = path.isEmpty() ? QByteArray(".") : path;
    if (!level->read.open(AT_FDCWD, level->nameInParent.constData())) {
        m_lastSkip = FolderSkip::Unreadable;
        m_lastError = level->read.error();
        return false;
    }
    m_walked.rememberStart(level->read.device(), level->read.inode());
    level->read.readEntries();
    m_levels.push_back(std::move(level));
    ++m_open;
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
    auto level = std::make_unique<Level>();
    level->nameInParent = rawName;
    if (!withDescriptor(parent, [&] { return level->read.open(at, rawName); })) {
        m_lastSkip = FolderSkip::Unreadable;
        m_lastError = level->read.error();
        return false;
    }
    // Decided before a single entry is read: a folder of /proc or one listed
    // before costs one open, not a read.
    m_lastSkip = m_walked.admit(level->read.fd(), level->read.device(), level->read.inode(),
                                m_levels[parent]->read.device());
    if (m_lastSkip != FolderSkip::None)
        return false; // the folder closes with `level`
    level->read.readEntries();
    m_levels.push_back(std::move(level));
    ++m_open;
    return true;
}

void FolderDescent::leave()
{
    if (m_levels.back()->read.fd() >= 0)
        --m_open;
    m_levels.pop_back();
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
    if (m_open >= m_limit)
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
