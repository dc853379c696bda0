#include "listing/TreeLines.h"

#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace talvex {

namespace {

constexpr qsizetype kBlockBytes = 1 << 20;

} // namespace

void TreeLineList::addBlock(qsizetype bytes)
{
    const qsizetype capacity = std::max(kBlockBytes, bytes);
    // Not zeroed: the pages a block never fills are never touched.
    m_blocks.push_back({std::unique_ptr<char[]>(new char[size_t(capacity)]), 0, capacity});
}

void TreeLineList::append(const QString &line)
{
    append({QStringView(line)});
}

void TreeLineList::append(std::initializer_list<QStringView> pieces)
{
    // The text window's encoding: stateless, so each line alone is encoded
    // as it would be among the others.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    qsizetype units = 0;
    for (const QStringView piece : pieces)
        units += piece.size();
    const qsizetype most = encoder.requiredSpace(units) + 1;
    char *const room = roomFor(most);
    char *end = room;
    for (const QStringView piece : pieces)
        end = encoder.appendToBuffer(end, piece);
    *end++ = kLineEnd;
    m_blocks.back().used -= most - (end - room);
    ++m_count;
}

void TreeLineList::appendUtf8(QByteArrayView line)
{
    char *room = roomFor(line.size() + 1);
    // An empty line (before each heading) may have no bytes to copy from at all.
    if (!line.isEmpty())
        std::memcpy(room, line.data(), size_t(line.size()));
    room[line.size()] = kLineEnd;
    ++m_count;
}

void TreeLineList::clear()
{
    // The first block stays for the next lines: the command line clears the
    // list at every pass, and a new block each time cost a mapping of its own.
    while (m_blocks.size() > 1)
        m_blocks.pop_back();
    if (!m_blocks.empty())
        m_blocks.front().used = 0;
    m_count = 0;
}

QByteArray TreeLineList::joined() const
{
    qsizetype bytes = 0;
    forEachBlock([&bytes](QByteArrayView block) { bytes += block.size(); });
    QByteArray all(bytes, Qt::Uninitialized);
    char *to = all.data();
    forEachBlock([&to](QByteArrayView block) {
        to = std::replace_copy(block.begin(), block.end(), to, kLineEnd, '\n');
    });
    return all;
}

QStringList TreeLineList::toList() const
{
    QStringList lines;
    lines.reserve(m_count);
    forEachLine([&lines](QByteArrayView line) { lines.append(QString::fromUtf8(line)); });
    return lines;
}

} // namespace talvex
