#include "platform/NameOrder.h"

#include <QChar>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace talvex {

namespace {

// Upper-cased one UTF-16 unit at a time, so "_", "[" and "^" come after "Z".
char16_t upperUnit(char16_t c)
{
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? char16_t(c - ('a' - 'A')) : c;
    const char32_t upper = QChar::toUpper(char32_t(c));
    return upper > 0xffff ? c : char16_t(upper);
}

char16_t upperAscii(uchar c)
{
    return char16_t(c - (unsigned(c - 'a') < 26u ? 'a' - 'A' : 0));
}

// An entry while it is sorted: four upper-cased units of its name from some
// position on, packed so that comparing the numbers compares the units, and
// where the entry is in the read.
struct Keyed
{
    quint64 key;
    quint32 from;
};

constexpr int kUnitsInAKey = 4;

// Sorting the entries themselves by comparing their names reached into the
// names' block at random at every comparison: in a folder of a million
// files that was 40 % of the run (names sharing their first ten
// characters). Sorting by keys of four units at a time touches each name
// once a round, and only the entries still tied go on to the next four.
class KeyedSort
{
public:
    KeyedSort(FolderItem *items, const char *raw, GrowingBlock<char16_t> &shown)
        : m_items(items), m_raw(raw), m_shown(shown)
    {
    }

    void sort(Keyed *begin, Keyed *end, qsizetype at) const
    {
        for (;;) {
            for (Keyed *k = begin; k != end; ++k)
                k->key = keyAt(m_items[k->from], at);
            // A beginning all of them share needs no sort, only the next units.
            const quint64 first = begin->key;
            if (std::all_of(begin, end, [first](const Keyed &k) { return k.key == first; })) {
                if (endsWithin(first)) {
                    sortByBytes(begin, end);
                    return;
                }
                at += kUnitsInAKey;
                continue;
            }
            std::sort(begin, end, [](const Keyed &a, const Keyed &b) { return a.key < b.key; });
            sortTies(begin, end, at);
            return;
        }
    }

private:
    // Every name of a run of equal keys ended within the key: the same name
    // upper-cased, so their bytes decide.
    static bool endsWithin(quint64 key) { return (key & 0xffff) == 0; }

    void sortTies(Keyed *begin, Keyed *end, qsizetype at) const
    {
        for (Keyed *run = begin; run != end;) {
            Keyed *runEnd = run + 1;
            while (runEnd != end && runEnd->key == run->key)
                ++runEnd;
            if (runEnd - run > 1) {
                if (endsWithin(run->key))
                    sortByBytes(run, runEnd);
                else
                    sort(run, runEnd, at + kUnitsInAKey);
            }
            run = runEnd;
        }
    }

    void sortByBytes(Keyed *begin, Keyed *end) const
    {
        std::sort(begin, end, [this](const Keyed &a, const Keyed &b) {
            return std::strcmp(m_raw + m_items[a.from].rawOffset,
                               m_raw + m_items[b.from].rawOffset) < 0;
        });
    }

    // A name ends in units of 0, which no name holds: so a name comes before
    // the names it is the beginning of.
    char16_t upperAt(FolderItem &item, qsizetype at) const
    {
        if (item.shownOffset == FolderItem::kNotDecoded) {
            if (at < qsizetype(item.shownLength))
                return upperUnit(uchar(m_raw[item.rawOffset + at]));
            decode(item);
        }
        if (item.shownOffset < 0) {
            if (at >= qsizetype(item.rawLength))
                return 0;
            return upperUnit(uchar(m_raw[item.rawOffset + at]));
        }
        if (at >= qsizetype(item.shownLength))
            return 0;
        return upperUnit(m_shown.data()[item.shownOffset + at]);
    }

    // Only valid UTF-8 waits to be decoded, so it decodes in one pass.
    void decode(FolderItem &item) const
    {
        const size_t start = m_shown.size();
        item.shownLength = quint32(appendShownName(
            m_shown, QByteArrayView(m_raw + item.rawOffset, qsizetype(item.rawLength)), nullptr));
        item.shownOffset = qsizetype(start);
    }

    quint64 keyAt(FolderItem &item, qsizetype at) const
    {
        // Within a name's plain ASCII the units are its bytes: four taken at
        // once, without asking for each where its unit comes from.
        const qsizetype plain = item.shownOffset == -1                        ? item.rawLength
                                : item.shownOffset == FolderItem::kNotDecoded ? item.shownLength
                                                                              : 0;
        if (at + kUnitsInAKey <= plain) {
            const auto *b = reinterpret_cast<const uchar *>(m_raw + item.rawOffset + at);
            return quint64(upperAscii(b[0])) << 48 | quint64(upperAscii(b[1])) << 32 |
                   quint64(upperAscii(b[2])) << 16 | quint64(upperAscii(b[3]));
        }
        quint64 key = 0;
        for (int i = 0; i < kUnitsInAKey; ++i)
            key = key << 16 | upperAt(item, at + i);
        return key;
    }

    FolderItem *m_items;
    const char *m_raw;
    GrowingBlock<char16_t> &m_shown;
};

// Moves each entry to the place the sort gave it, following each cycle of
// the permutation, so no second copy of the entries is made.
void permute(FolderItem *items, Keyed *order, quint32 count)
{
    for (quint32 i = 0; i < count; ++i) {
        if (order[i].from == i)
            continue;
        const FolderItem first = items[i];
        quint32 to = i;
        for (;;) {
            const quint32 from = order[to].from;
            order[to].from = to;
            if (from == i) {
                items[to] = first;
                break;
            }
            items[to] = items[from];
            to = from;
        }
    }
}

} // namespace

void sortByShownName(FolderItem *begin, FolderItem *end, const char *raw,
                     GrowingBlock<char16_t> &shown)
{
    const qsizetype count = end - begin;
    if (count < 2)
        return;
    if (count > qsizetype(std::numeric_limits<quint32>::max()))
        return; // beyond any folder a file system holds; left in the order read
    // One scratch list a thread, kept between folders unless a huge one made it big.
    static thread_local std::vector<Keyed> order;
    order.resize(size_t(count));
    for (quint32 i = 0; i < quint32(count); ++i)
        order[i].from = i;
    FolderItem *items = begin;
    KeyedSort(items, raw, shown).sort(order.data(), order.data() + count, 0);
    permute(items, order.data(), quint32(count));
    if (order.capacity() > 65536)
        std::vector<Keyed>().swap(order);
}

} // namespace talvex
