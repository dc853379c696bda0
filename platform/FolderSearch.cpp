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

    FolderRead read;
    const FolderRead::Keep keep =
        limit == Limit::Folders ? FolderRead::Keep::FoldersOnly : FolderRead::Keep::Everything;
    if (!read.read(folderFd, folder.constData(), keep))
        return false;
    // Everything is read now: a deep walk keeps no folder open while it descends.
    read.close();
    for (const FolderItem &item : read.items()) {
        if (passesAttributeMask(item.attributes, attributeMask) && read.nameMatches(item, mask))
            m_entries.push_back({QByteArray(read.rawName(item)), item.name, item.attributes});
    }
    if (m_entries.empty())
        return false;
    m_index = 0;
    return true;
}

bool FolderSearch::findNext()
{
    if (m_index + 1 >= m_entries.size())
        return false;
    ++m_index;
    return true;
}

void FolderSearch::close()
{
    m_entries.clear();
    m_index = 0;
}

} // namespace talvex
