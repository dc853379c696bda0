#pragma once

#include "platform/Attributes.h"
#include "platform/GrowingBlock.h"
#include "platform/NameMask.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <dirent.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace talvex {

bool isDotOrDotDot(const char *name);

// Decodes a name for display onto the end of `shown`: the units added, or -1,
// `shown` as it was, when the name is not valid UTF-8.
qsizetype appendShownName(GrowingBlock<char16_t> &shown, QByteArrayView raw, bool *replaced);

// One entry of a folder read whole. Its name lives in the read's blocks:
// the bytes the file system holds, and for a name that is not plain ASCII
// its decoded form as well. A folder of a million files then costs the
// names' bytes and this, not a string and an allocation a name.
struct FolderItem
{
    // A name shown as its bytes is decoded only when the sort needs it past
    // its plain beginning: reading a warm tree of such names, decoding them
    // all was a third of the program's own instructions (measured).
    static constexpr qsizetype kNotDecoded = -2;

    qsizetype rawOffset = 0;
    // Into the decoded names; -1: plain ASCII, shown as it is; kNotDecoded:
    // shown as its bytes, shownLength then counting its plain first bytes.
    qsizetype shownOffset = -1;
    quint32 rawLength = 0;
    quint32 shownLength = 0;
    quint32 attributes = 0;   // folder-search bits, without read-only
    bool nameChanged = false; // a control character was replaced
    bool rawIsShown = true;   // the bytes are the shown name's UTF-8: no character replaced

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
    // A read made on another thread is handed to the walk whole, descriptor and all.
    FolderRead(FolderRead &&other) noexcept { *this = std::move(other); }
    FolderRead &operator=(FolderRead &&other) noexcept;

    // What a read keeps: every entry, or the folders alone (links to folders
    // included), whose other entries are then passed over before their names
    // are decoded or sorted.
    enum class Keep { Everything, FoldersOnly };

    // Opens and reads `path`, relative to the open folder `at` (AT_FDCWD: to
    // the current folder, or an absolute path). False when it is no folder
    // or cannot be read.
    bool read(int at, const char *path, Keep keep = Keep::Everything);
    // The two halves of read(), so a walk can decide on a folder by its
    // identity before it reads a single entry of it. A read that `giveUp`
    // turns true meanwhile ends early, its entries not to be used.
    bool open(int at, const char *path);
    void readEntries(Keep keep = Keep::Everything, const std::atomic_bool *giveUp = nullptr);
    // The errno of the open that failed, or of a read that ended early; 0
    // when the folder was read whole.
    int error() const { return m_error; }
    // Gives the descriptor back early; the entries stay.
    void close();
    // Opens the folder read before again, relative to `at`; false when `path`
    // no longer leads to that same folder.
    bool reopen(int at, const char *path);

    int fd() const { return m_fd; }
    // The memory the read holds on to for its entries, used or not.
    size_t heldBytes() const
    {
        return m_items.heldBytes() + m_rawNames.heldBytes() + m_shownNames.heldBytes();
    }
    dev_t device() const { return m_device; }
    ino_t inode() const { return m_inode; }
    const GrowingBlock<FolderItem> &items() const { return m_items; }
    // NUL-terminated, the bytes the file system holds.
    const char *rawName(const FolderItem &item) const { return m_rawNames.data() + item.rawOffset; }
    // "." or "..": decided by the length first, so the walk need not touch
    // the bytes of every other name.
    bool isDotOrDotDot(const FolderItem &item) const
    {
        return item.rawLength <= 2 && talvex::isDotOrDotDot(rawName(item));
    }
    // The same bytes with their length; for an item whose rawIsShown is set,
    // what its shown text encodes to.
    QByteArrayView rawNameView(const FolderItem &item) const
    {
        return QByteArrayView(rawName(item), qsizetype(item.rawLength));
    }
    // The item's name for display: decoded, control characters shown as "?".
    QString name(const FolderItem &item) const;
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
    GrowingBlock<char> m_rawNames;
    GrowingBlock<char16_t> m_shownNames; // the names that are not plain ASCII
    GrowingBlock<FolderItem> m_items;
};

} // namespace talvex
