#pragma once

#include "platform/Attributes.h"
#include "platform/FolderRead.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace talvex {

struct FoundEntry
{
    QByteArray rawName;     // for file-system calls
    QString name;           // for display
    quint32 attributes = 0; // without AttrReadOnly, which no search looks at

    bool isDirectory() const { return attributes & AttrDirectory; }
};

// A folder search in the find-first / find-next / close manner.
//
// The pattern is a folder path, "/", and a name mask; without a "/" the mask
// applies to the current folder. The mask matches as on the file system the
// program was first written for: "*" any run, "?" one character, letter case
// ignored, and a trailing ".*" also matches a name without a dot ("*.*"
// matches every name). An entry is passed over when it carries one of the
// bits hidden, system, volume label or directory that the attribute mask
// lacks. Entries come "." and ".." first, then by name without regard to case.
class FolderSearch
{
public:
    FolderSearch() = default;
    ~FolderSearch();
    FolderSearch(const FolderSearch &) = delete;
    FolderSearch &operator=(const FolderSearch &) = delete;

    // False when the folder does not exist, cannot be read or nothing
    // matches; then there is nothing to close. Limited to folders, the
    // search finds only the entries that are folders, and reads no more of
    // the others than their type.
    enum class Limit { None, Folders };
    bool findFirst(const QByteArray &pattern, quint32 attributeMask, Limit limit = Limit::None);
    // The same with a pattern relative to the open folder `folderFd`.
    bool findFirstIn(int folderFd, const QByteArray &pattern, quint32 attributeMask,
                     Limit limit = Limit::None);
    bool findFirstIn(const FolderRead &folder, const QByteArray &pattern, quint32 attributeMask)
    {
        return findFirstIn(folder.fd(), pattern, attributeMask);
    }
    bool findNext();
    void close();

    // Valid until the next findNext() or close(): its raw name borrows the
    // search's bytes.
    const FoundEntry &entry() const { return m_entry; }

private:
    void takeEntry();

    // The folder read whole, and which of its items match: a folder of a
    // million names is not copied name by name.
    FolderRead m_read;
    std::vector<size_t> m_matches;
    size_t m_index = 0;
    FoundEntry m_entry;
};

} // namespace talvex
