#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <vector>

namespace talvex {

// Lines to a file descriptor through a buffer of its own, in UTF-8, each
// ended by a line feed or, for scripts, by NUL. A line is encoded straight
// into the buffer, so a million lines cost no allocation each.
class LineWriter
{
public:
    enum class Encoding {
        Utf8,
        Bytes, // lines that carry one byte in each character, as nameAsBytes() makes them
    };
    LineWriter(int fd, char lineEnd, Encoding encoding = Encoding::Utf8);
    ~LineWriter();
    LineWriter(const LineWriter &) = delete;
    LineWriter &operator=(const LineWriter &) = delete;

    void line(QStringView text);
    // Any list of QString: QStringList, the tree run's lines.
    template <typename Lines> void lines(const Lines &texts)
    {
        for (const QString &text : texts)
            line(text);
    }
    // A line already in UTF-8, as the tree run keeps its lines.
    void utf8Line(QByteArrayView utf8);
    // Whole lines in UTF-8, each ended by `end`, which this writer's line end replaces.
    void utf8Lines(QByteArrayView utf8, char end);
    // Bytes as they are, no line end added: a catalogue's output.
    void bytes(QByteArrayView data);
    // Writes what the buffer holds; the lines written so far are whole.
    void flush();

    // The first write that failed, as errno gave it; 0 while none did.
    // Nothing more is written after a failure.
    int error() const { return m_error; }

private:
    // Where a line of at most `needed` bytes goes; the buffer written out first if it must.
    char *roomFor(size_t needed);
    void writeOut(const char *data, size_t size);

    int m_fd;
    char m_lineEnd;
    Encoding m_encoding;
    std::vector<char> m_buffer;
    size_t m_used = 0;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    int m_error = 0;
};

// Writes all `size` bytes, again after an interrupted or partial write; 0,
// or the errno of the write that failed.
int writeFully(int fd, const char *data, size_t size);

} // namespace talvex
