#pragma once

#include "platform/Attributes.h"
#include "platform/NameMask.h"

#include <QByteArray>
#include <QString>

#include <dirent.h>
#include <sys/types.h>
#include <vector>

namespace talvex {

// One entry of a folder read whole.
struct FolderItem
{
    QString name;           // for display: decoded, control characters shown as "?"
    quint32 attributes = 0; // folder-search bits, without read-only
    qsizetype rawOffset = 0;
    bool nameChanged = false; // a control character was replaced

    bool isDirectory() const { return attributes & AttrDirectory; }
};

// A folder read in one pass, its entries in the folder search's order: "."
// and ".." first, then by name without regard to case. Both searches a
// walk makes in one folder are served from one read. The folder stays open
// until close(), so its subfolders can be opened relative to it: the kernel
// then resolves one name instead of a whole path.
class FolderRead
{
public:
    FolderRead() = default;
    ~FolderRead() { close(); }
    FolderRead(const FolderRead &) = delete;
    FolderRead &operator=(const FolderRead &) = delete;

    // What a read keeps: every entry, or the folders alone (links to folders
    // included), whose other entries are then passed over before their names
    // are decoded or sorted.
    enum class Keep { Everything, FoldersOnly };

    // Opens and reads `path`, relative to the open folder `at` (AT_FDCWD: to
    // the current folder, or an absolute path). False when it is no folder
    // or cannot be read.
    bool read(int at, const char *path, Keep keep = Keep::Everything);
    // The two halves of read(), so a walk can decide on a folder by its
    // identity before it reads a single entry of it.
    bool open(int at, const char *path);
    void readEntries(Keep keep = Keep::Everything);
    // The errno of the open that failed, or of a read that ended early; 0
    // when the folder was read whole.
    int error() const { return m_error; }
    // Gives the descriptor back early; the entries stay.
    void close();
    // Opens the folder read before again, relative to `at`; false when `path`
    // no longer leads to that same folder.
    bool reopen(int at, const char *path);

    int fd() const { return m_fd; }
    dev_t device() const { return m_device; }
    ino_t inode() const { return m_inode; }
    const std::vector<FolderItem> &items() const { return m_items; }
    // NUL-terminated, the bytes the file system holds.
    const char *rawName(const FolderItem &item) const
    {
        return m_rawNames.constData() + item.rawOffset;
    }
    // The item's name as the mask sees it: decoded, control characters kept.
    bool nameMatches(const FolderItem &item, const NameMask &mask) const;

private:
    // One entry as the kernel gives it: its raw name kept, its name decoded
    // for display, its attribute bits.
    void add(const dirent64 *entry, Keep keep);
    // "." and ".." first, then by name without regard to case.
    void sortAsSearched();

    int m_fd = -1;
    int m_error = 0;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    QByteArray m_rawNames;
    std::vector<FolderItem> m_items;
};

bool isDotOrDotDot(const char *name);

} // namespace talvex
