#include "listing/TreeLines.h"

#include <QStringEncoder>

#include <algorithm>

namespace talvex {

namespace {

constexpr qsizetype kBlockBytes = 1 << 20;

} // namespace

void TreeLineList::append(const QString &line)
{
    // The text window's encoding: stateless, so each line alone is encoded
    // as it would be among the others.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const qsizetype most = encoder.requiredSpace(line.size()) + 1;
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < most) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(kBlockBytes, most));
    }
    QByteArray &block = m_blocks.back();
    const qsizetype used = block.size();
    block.resize(used + most);
    char *end = encoder.appendToBuffer(block.data() + used, line);
    *end++ = kLineEnd;
    block.truncate(end - block.constData());
    ++m_count;
}

void TreeLineList::clear()
{
    m_blocks.clear();
    m_count = 0;
}

QByteArray TreeLineList::joined() const
{
    qsizetype bytes = 0;
    for (const QByteArray &block : m_blocks)
        bytes += block.size();
    QByteArray all(bytes, Qt::Uninitialized);
    char *to = all.data();
    for (const QByteArray &block : m_blocks)
        to = std::replace_copy(block.cbegin(), block.cend(), to, kLineEnd, '\n');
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
