#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstring>
#include <deque>
#include <initializer_list>
#include <memory>

namespace talvex {

// The lines of one tree run, in order, already in the form the text window
// takes them: UTF-8, each ended by a line feed. Kept as strings until the
// walk's end, a million lines cost an allocation each, about 100 MB more at
// the peak, and a pass to join them after the walk. Held in blocks rather than
// one array: an array of a million lines is copied whenever it grows, 31-67 ms
// in one step at 350 000 and 700 000 lines (measured), and a click on the
// stop label waits that long for its turn.
class TreeLineList
{
public:
    void append(const QString &line);
    // A line made of these pieces, encoded one after the other.
    void append(std::initializer_list<QStringView> pieces);
    // A line already in UTF-8.
    void appendUtf8(QByteArrayView line);
    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    void clear();
    // Every line in UTF-8 followed by a line feed, as textWindowLines() joins them.
    QByteArray joined() const;
    QStringList toList() const;
    // Each line's UTF-8, without its end, to `use`.
    template <typename Use> void forEachLine(Use use) const
    {
        forEachBlock([&use](QByteArrayView block) {
            const char *at = block.data();
            const char *const end = at + block.size();
            while (at != end) {
                const char *lineEnd =
                    static_cast<const char *>(std::memchr(at, kLineEnd, size_t(end - at)));
                use(QByteArrayView(at, lineEnd - at));
                at = lineEnd + 1;
            }
        });
    }

    // The lines as they are held: blocks of whole lines, each line ended by
    // kLineEnd. A reader that writes them on can change the ends in one pass
    // over a block instead of looking for every line's end.
    template <typename Use> void forEachBlock(Use use) const
    {
        for (const Block &block : m_blocks)
            use(QByteArrayView(block.bytes.get(), block.used));
    }

    // Lines end in a byte UTF-8 never holds, so a line with a line feed of
    // its own (a name shown as its bytes) still comes back as one line.
    static constexpr char kLineEnd = '\xff';

private:
    // Appending a name resized a QByteArray, with its checks and its
    // bookkeeping: four times the instructions it takes here (measured).
    struct Block
    {
        std::unique_ptr<char[]> bytes;
        qsizetype used = 0;
        qsizetype capacity = 0;
    };
    char *roomFor(qsizetype bytes)
    {
        if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().used < bytes)
            addBlock(bytes);
        Block &block = m_blocks.back();
        char *const room = block.bytes.get() + block.used;
        block.used += bytes;
        return room;
    }
    void addBlock(qsizetype bytes);
    std::deque<Block> m_blocks;
    qsizetype m_count = 0;
};

} // namespace talvex
