/*
 * Buffers output lines in its own vector and writes them to the file descriptor when the vector is
 * full, on flush() and when the writer is destroyed. Each writing method makes room through
 * roomFor() or its own size check, fills the buffer from m_used on, then moves m_used past what it
 * wrote. In Bytes mode every character carries one byte, so UTF-8 input is decoded back to
 * characters first. The first failed write is kept in m_error, and after it writeOut() sends
 * nothing more.
 */
#include "cli/LineWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace talvex {

namespace {
// 64 KiB; the buffer grows past this only for a single line longer than it, in roomFor().
const size_t kBufferSize = 1 << 16;
}

LineWriter::LineWriter(int fd, char lineEnd, Encoding encoding)
    : m_fd(fd), m_lineEnd(lineEnd), m_encoding(encoding), m_buffer(kBufferSize)
{
}

LineWriter::~LineWriter()
{
    // Lines still in the buffer reach the descriptor here; a failure shows only in error(), which
    // nobody can ask once the writer is gone.
    flush();
}

char *LineWriter::roomFor(size_t needed)
{
    // Example: a 65536-byte buffer with 65000 used and 1000 needed is flushed, and the line then
    // starts at offset 0.
    if (m_used + needed > m_buffer.size()) {
        flush();
        // After the flush m_used is 0, so the buffer grows only when one line alone exceeds its
        // whole size, and then to exactly that size.
        if (needed > m_buffer.size())
            m_buffer.resize(needed);
    }
    return m_buffer.data() + m_used;
}

void LineWriter::line(QStringView text)
{
    const bool bytes = m_encoding == Encoding::Bytes;
    // requiredSpace() gives an upper bound on the UTF-8 bytes for that many UTF-16 units, and +1
    // holds the line end.
    char *end = roomFor(size_t(bytes ? text.size() : m_encoder.requiredSpace(text.size())) + 1);
    if (bytes) {
        for (const QChar c : text)
            *end++ = char(c.unicode());
    } else {
        end = m_encoder.appendToBuffer(end, text);
    }
    *end++ = m_lineEnd;
    // Taken from the pointer because the encoder may write fewer bytes than were reserved.
    m_used = size_t(end - m_buffer.data());
}

void LineWriter::utf8Line(QByteArrayView utf8)
{
    // A line of bytes, one in each character, goes out as those bytes.
    if (m_encoding == Encoding::Bytes) {
        // Example: the byte E4, carried as U+00E4, arrives here as C3 A4 and leaves line() as the
        // single byte E4.
        line(QString::fromUtf8(utf8));
        return;
    }
    char *end = roomFor(size_t(utf8.size()) + 1);
    std::memcpy(end, utf8.data(), size_t(utf8.size()));
    end += utf8.size();
    *end++ = m_lineEnd;
    m_used = size_t(end - m_buffer.data());
}

void LineWriter::utf8Lines(QByteArrayView utf8, char end)
{
    if (m_encoding == Encoding::Bytes) {
        // Each piece up to `end` goes through utf8Line(), which appends this writer's line end in
        // place of the `end` it leaves out.
        for (qsizetype at = 0; at < utf8.size();) {
            const qsizetype lineEnd = utf8.indexOf(end, at);
            utf8Line(utf8.sliced(at, lineEnd - at));
            at = lineEnd + 1;
        }
        return;
    }
    // In pieces of the buffer's size, so the lines go out as they fill it.
    for (qsizetype at = 0; at < utf8.size();) {
        // A full buffer is flushed first, so each round copies at least one byte.
        if (m_used == m_buffer.size())
            flush();
        // Example: with 65500 of 65536 bytes used and 100 bytes left, 36 go in now and 64 after
        // the next flush.
        const size_t piece = std::min(m_buffer.size() - m_used, size_t(utf8.size() - at));
        char *const to = m_buffer.data() + m_used;
        std::memcpy(to, utf8.data() + at, piece);
        // A copy, then a hop from end to end: replacing byte by byte took four
        // times the instructions of the copy and the search (measured).
        char *const toEnd = to + piece;
        // memchr() hops only between the separators inside the piece just copied.
        for (char *mark = to;
             (mark = static_cast<char *>(std::memchr(mark, end, size_t(toEnd - mark))));)
            *mark++ = m_lineEnd;
        m_used += piece;
        at += qsizetype(piece);
    }
}

void LineWriter::bytes(QByteArrayView data)
{
    // Data larger than the buffer goes straight to the descriptor after a flush, without being
    // copied.
    if (m_used + size_t(data.size()) > m_buffer.size()) {
        flush();
        if (size_t(data.size()) > m_buffer.size()) {
            writeOut(data.data(), size_t(data.size()));
            return;
        }
    }
    std::memcpy(m_buffer.data() + m_used, data.data(), size_t(data.size()));
    m_used += size_t(data.size());
}

void LineWriter::flush()
{
    writeOut(m_buffer.data(), m_used);
    // Reset even when the write failed, so later lines reuse the buffer although none of them is
    // written.
    m_used = 0;
}

void LineWriter::writeOut(const char *data, size_t size)
{
    // Only the first error is kept; after it every write is skipped.
    if (m_error == 0)
        m_error = writeFully(m_fd, data, size);
}

int writeFully(int fd, const char *data, size_t size)
{
    // EINTR retries the same bytes, and a partial write moves past those already written.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno != EINTR)
                return errno;
            continue;
        }
        data += written;
        size -= size_t(written);
    }
    return 0;
}

} // namespace talvex
