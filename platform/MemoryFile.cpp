/*
 * Wraps an anonymous in-memory file from memfd_create. Its /proc path lets other code open it as
 * an ordinary file, and bytes() reads its whole contents back. A failure to create or read keeps
 * its reason in m_reason.
 */
#include "platform/MemoryFile.h"

#include "platform/Failure.h"
#include "platform/FileReplace.h"

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

namespace talvex {

MemoryFile::MemoryFile()
{
    m_fd = ::memfd_create("talvex", MFD_CLOEXEC);
    if (m_fd < 0) {
        m_reason = systemReason(errno);
        return;
    }
    // Opening this name opens the same file anew, as any writer does.
    m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}

MemoryFile::~MemoryFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<QByteArray> MemoryFile::bytes()
{
    QByteArray bytes;
    // No descriptor means creation failed, and that reason is already kept.
    if (m_fd < 0)
        return std::nullopt;
    if (!readWhole(m_fd, &bytes)) {
        m_reason = systemReason(errno);
        return std::nullopt;
    }
    return bytes;
}

} // namespace talvex
