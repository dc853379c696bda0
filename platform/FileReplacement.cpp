/*
 * Writes a replacement file piece by piece into a scratch file beside the target and renames it
 * over the target on commit. The constructor resolves the target, refuses hard-linked files and,
 * unless running as root, files of another owner, and gives an existing file's owner before any
 * byte; write collects up to 64 KiB before flush. The first failure is kept by fail, and abandon,
 * called on failure and from the destructor, unlinks the scratch file.
 */
#include "platform/FileReplacement.h"

#include "platform/Failure.h"
#include "platform/FileTarget.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace talvex {

namespace {

// Big enough that a write costs little against the bytes it carries.
const qsizetype kBufferSize = 64 * 1024;

} // namespace

FileReplacement::FileReplacement(const QByteArray &path)
{
    FileTarget target;
    if ((m_failure = findTarget(path, &target)))
        return;
    m_target = target.path;
    m_targetExisted = target.exists;
    m_mode = target.status.st_mode & 07777;
    const uid_t user = ::geteuid();
    if (target.exists && target.status.st_nlink > 1) {
        m_failure = ReplaceFailure{
            QStringLiteral("Die Datei hat weitere Namen (harte Verknüpfungen). Sie wird nur "
                           "durch eine vollständige neue Datei ersetzt, und die hätte diese "
                           "Namen nicht mehr.")};
        return;
    }
    if (target.exists && user != 0 && user != target.status.st_uid) {
        m_failure = ReplaceFailure{
            QStringLiteral("Die Datei gehört einem anderen Benutzer. Sie wird nur durch eine "
                           "vollständige neue Datei ersetzt, und die gehörte dann uns.")};
        return;
    }
    // 0600 until commit's fchmod gives an existing file its own mode; a new target keeps 0666 less
    // the umask.
    m_fd = makeNewFile(folderOf(m_target), target.exists ? 0600 : 0666, &m_scratch);
    if (m_fd < 0) {
        // makeNewFile may leave a tried name here; cleared so abandon cannot unlink a file this
        // object did not make.
        m_scratch.clear();
        fail(errno);
        return;
    }
    // Before anything is written: what cannot be given costs no written byte.
    if (target.exists && ::fchown(m_fd, target.status.st_uid, target.status.st_gid) != 0) {
        const int error = errno;
        closeAndRemove();
        m_failure = ReplaceFailure{
            QStringLiteral("Eigentümer und Gruppe der Datei lassen sich einer neuen Datei nicht "
                           "geben (%1). Sie wird nur durch eine vollständige neue Datei ersetzt.")
                .arg(systemReason(error))};
        return;
    }
    m_buffer.reserve(kBufferSize);
}

FileReplacement::~FileReplacement()
{
    abandon();
}

QByteArray FileReplacement::scratchName() const
{
    return m_scratch.mid(m_scratch.lastIndexOf('/') + 1);
}

void FileReplacement::write(QByteArrayView bytes)
{
    if (m_failure)
        return;
    // Example: 60 KiB held plus 8 KiB more exceeds 64 KiB, so the 60 KiB go out first.
    if (m_buffer.size() + bytes.size() > kBufferSize && !flush())
        return;
    // The buffer is empty here; a piece of 64 KiB or more is written at once.
    if (bytes.size() >= kBufferSize) {
        m_buffer = bytes.toByteArray();
        flush();
        return;
    }
    m_buffer.append(bytes);
}

bool FileReplacement::flush()
{
    qsizetype done = 0;
    while (done < m_buffer.size()) {
        const ssize_t written =
            ::write(m_fd, m_buffer.constData() + done, size_t(m_buffer.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            fail(written == 0 ? EIO : errno);
            return false;
        }
        done += written;
    }
    m_buffer.clear();
    return true;
}

std::optional<ReplaceFailure> FileReplacement::commit()
{
    if (!m_failure && flush()) {
        if (::fsync(m_fd) != 0)
            fail(errno);
        // After fchown, which clears the set-user and set-group bits.
        else if (m_targetExisted && ::fchmod(m_fd, m_mode) != 0)
            fail(errno);
    }
    if (m_failure) {
        abandon();
        return m_failure;
    }
    const int fd = m_fd;
    m_fd = -1;
    // m_fd is cleared first so abandon cannot close it twice; after a failed close or rename
    // abandon unlinks the scratch file.
    if (::close(fd) != 0 || ::rename(m_scratch.constData(), m_target.constData()) != 0) {
        fail(errno);
        abandon();
        return m_failure;
    }
    m_scratch.clear();
    syncFolder(folderOf(m_target));
    return std::nullopt;
}

void FileReplacement::abandon()
{
    if (!m_scratch.isEmpty())
        closeAndRemove();
}

void FileReplacement::fail(int error)
{
    // Only the first error is kept; buffered bytes are dropped.
    if (!m_failure)
        m_failure = systemFailure(error);
    m_buffer.clear();
}

void FileReplacement::closeAndRemove()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    ::unlink(m_scratch.constData());
    m_scratch.clear();
}

} // namespace talvex
