#include "platform/MemoryFile.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace talvex {

MemoryFile::MemoryFile()
{
    m_fd = ::memfd_create("talvex", MFD_CLOEXEC);
    if (m_fd < 0) {
        m_reason = QString::fromLocal8Bit(strerror(errno));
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
    char block[65536];
    while (m_fd >= 0) {
        const ssize_t got = ::pread(m_fd, block, sizeof block, off_t(bytes.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_reason = QString::fromLocal8Bit(strerror(errno));
            return std::nullopt;
        }
        if (got == 0)
            return bytes;
        bytes.append(block, got);
    }
    return std::nullopt;
}

} // namespace talvex
