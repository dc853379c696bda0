/*
 * Asks the kernel about entries of an open folder by fstatat, and converts a moment to its local
 * UTC offset.
 */
#include "platform/FileStatus.h"

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace talvex {

FileStatus fileStatus(int folderFd, const char *name)
{
    struct stat status;
    FileStatus result;
    // A link that leads nowhere fails the followed fstatat, so the second call reports the link
    // itself.
    if (folderFd >= 0 && (::fstatat(folderFd, name, &status, 0) == 0 ||
                          ::fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0)) {
        result.size = status.st_size;
        result.modified = status.st_mtim.tv_sec;
        result.known = true;
    }
    return result;
}

std::optional<dev_t> entryDevice(int folderFd, const char *name)
{
    struct stat status;
    if (folderFd < 0 || ::fstatat(folderFd, name, &status, 0) != 0)
        return std::nullopt;
    return status.st_dev;
}

int localUtcOffset(qint64 seconds)
{
    const time_t time = time_t(seconds);
    tm broken{};
    // A failed localtime_r gives offset 0, as for UTC.
    return ::localtime_r(&time, &broken) ? int(broken.tm_gmtoff) : 0;
}

} // namespace talvex
