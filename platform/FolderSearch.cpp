/*
 * Serves a find-first / find-next search from one FolderRead. findFirstIn splits the pattern into
 * folder and name mask, reads that folder whole, and keeps the indices of the items passing both
 * masks. findNext steps through those indices, and takeEntry builds the entry from the read's
 * blocks.
 */
#include "platform/FolderSearch.h"

#include "platform/NameText.h"

#include <fcntl.h>
#include <unistd.h>

namespace talvex {

FolderSearch::~FolderSearch()
{
    close();
}

bool FolderSearch::findFirst(const QByteArray &pattern, quint32 attributeMask, Limit limit)
{
    return findFirstIn(AT_FDCWD, pattern, attributeMask, limit);
}

bool FolderSearch::findFirstIn(int folderFd, const QByteArray &pattern, quint32 attributeMask,
                               Limit limit)
{
    close();
    const qsizetype slash = pattern.lastIndexOf('/');
    QByteArray folder = slash < 0 ? QByteArray(".") : pattern.left(slash);
    if (slash == 0)
        folder = "/";
    const NameMask mask(decodedName(namePart(pattern)));

    const FolderRead::Keep keep =
        limit == Limit::Folders ? FolderRead::Keep::FoldersOnly : FolderRead::Keep::Everything;
    if (!m_read.read(folderFd, folder.constData(), keep))
        return false;
    // Everything is read now: a deep walk keeps no folder open while it descends.
    m_read.close();
    const auto &items = m_read.items();
    for (size_t i = 0; i < items.size(); ++i) {
        if (passesAttributeMask(items[i].attributes, attributeMask) &&
            m_read.nameMatches(items[i], mask))
            m_matches.push_back(i);
    }
    if (m_matches.empty())
        return false;
    m_index = 0;
    takeEntry();
    return true;
}

bool FolderSearch::findNext()
{
    // Past the last match the search answers false and leaves the entry as it was.
    if (m_index + 1 >= m_matches.size())
        return false;
    ++m_index;
    takeEntry();
    return true;
}

void FolderSearch::takeEntry()
{
    const FolderItem &item = m_read.items()[m_matches[m_index]];
    // The raw name borrows the read's bytes rather than copying them.
    m_entry.rawName = QByteArray::fromRawData(m_read.rawName(item), qsizetype(item.rawLength));
    m_entry.name = m_read.name(item);
    m_entry.attributes = item.attributes;
}

void FolderSearch::close()
{
    m_matches.clear();
    m_index = 0;
    m_entry = FoundEntry();
}

} // namespace talvex
