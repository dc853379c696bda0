#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace talvex {

// A file that lives in memory only and has a name, for a writer that takes a
// file name but keeps its write errors to itself: what it wrote is read back
// whole and checked before any of it goes to the user's file, and writing
// that file is then ours, with the system's reason for any failure.
class MemoryFile
{
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    // The name to open it by; empty when it could not be made.
    QString path() const { return m_path; }
    // Why it could not be made or read.
    QString failureReason() const { return m_reason; }
    // Everything written to it so far; nothing when it cannot be read.
    std::optional<QByteArray> bytes();

private:
    int m_fd = -1;
    QString m_path;
    QString m_reason;
};

} // namespace talvex
