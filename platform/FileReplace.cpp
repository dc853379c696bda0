#include "platform/FileReplace.h"

#include "platform/FileTarget.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvex {

namespace {

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        done += written;
    }
    return true;
}

enum class Outcome { Done, Failed, WriteInPlace };

// The new file beside the old one, renamed over it once it is complete and on
// the disk. The owner is given before anything is written, so that a file
// whose owner we cannot give costs no second write: it goes in place instead.
Outcome replaceByRename(const FileTarget &target, const QByteArray &bytes,
                        std::optional<ReplaceFailure> *failure)
{
    QByteArray scratch;
    const int fd = makeNewFile(folderOf(target.path), target.exists ? 0600 : 0666, &scratch);
    if (fd < 0) {
        if (target.exists && (errno == EACCES || errno == EPERM))
            return Outcome::WriteInPlace;
        *failure = systemFailure(errno);
        return Outcome::Failed;
    }
    const auto giveUp = [&](Outcome outcome, int error) {
        ::close(fd);
        ::unlink(scratch.constData());
        if (outcome == Outcome::Failed)
            *failure = systemFailure(error);
        return outcome;
    };
    if (target.exists && ::fchown(fd, target.status.st_uid, target.status.st_gid) != 0)
        return giveUp(Outcome::WriteInPlace, errno);
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        return giveUp(Outcome::Failed, errno);
    // After fchown, which clears the set-user and set-group bits.
    if (target.exists && ::fchmod(fd, target.status.st_mode & 07777) != 0)
        return giveUp(Outcome::Failed, errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(scratch.constData());
        *failure = systemFailure(error);
        return Outcome::Failed;
    }
    if (::rename(scratch.constData(), target.path.constData()) != 0) {
        const int error = errno;
        ::unlink(scratch.constData());
        // A file mounted on its own name (a bind mount) cannot be renamed over.
        if (target.exists && (error == EBUSY || error == EXDEV))
            return Outcome::WriteInPlace;
        *failure = systemFailure(error);
        return Outcome::Failed;
    }
    syncFolder(folderOf(target.path));
    return Outcome::Done;
}

// Puts the old bytes back after a failed write in place.
ReplaceFailure restore(int fd, const QByteArray &old, int error)
{
    ReplaceFailure failure = systemFailure(error);
    failure.oldFileKept =
        writeAll(fd, old) && ::ftruncate(fd, off_t(old.size())) == 0 && ::fsync(fd) == 0;
    return failure;
}

std::optional<ReplaceFailure> writeInPlace(const FileTarget &target, const QByteArray &bytes)
{
    // O_NONBLOCK: should a FIFO have taken the file's place since it was
    // looked at, opening it must not wait for a reader.
    const int fd =
        ::open(target.path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return systemFailure(errno);
    std::optional<ReplaceFailure> failure;
    struct stat status;
    QByteArray old;
    if (::fstat(fd, &status) != 0) {
        failure = systemFailure(errno);
    } else if (!S_ISREG(status.st_mode)) {
        failure = ReplaceFailure{
            QStringLiteral("Unter diesem Namen steht keine gewöhnliche Datei mehr.")};
    } else if (!readWhole(fd, &old)) {
        failure = systemFailure(errno);
    } else if (!bytes.isEmpty()) {
        // Reserved before the first byte changes, holes of a sparse old file
        // included: a full disk then leaves the old text untouched.
        if (const int error = ::posix_fallocate(fd, 0, off_t(bytes.size()))) {
            if (::ftruncate(fd, off_t(old.size())) != 0)
                failure = restore(fd, old, error);
            else
                failure = systemFailure(error);
        }
    }
    if (!failure &&
        (!writeAll(fd, bytes) || ::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0))
        failure = restore(fd, old, errno);
    // Past a successful fsync, close has nothing left to report.
    ::close(fd);
    return failure;
}

} // namespace

bool readWhole(int fd, QByteArray *bytes)
{
    bytes->clear();
    char block[65536];
    for (;;) {
        const ssize_t got = ::pread(fd, block, sizeof block, off_t(bytes->size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes->append(block, got);
    }
}

std::optional<ReplaceFailure> replaceFile(const QByteArray &path, const QByteArray &bytes)
{
    FileTarget target;
    if (const auto failure = findTarget(path, &target))
        return failure;
    const uid_t user = ::geteuid();
    const bool mayRename = !target.exists || (target.status.st_nlink == 1 &&
                                              (user == 0 || user == target.status.st_uid));
    if (mayRename) {
        std::optional<ReplaceFailure> failure;
        if (replaceByRename(target, bytes, &failure) != Outcome::WriteInPlace)
            return failure;
    }
    return writeInPlace(target, bytes);
}

} // namespace talvex
