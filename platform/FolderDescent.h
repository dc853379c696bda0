#pragma once

#include "platform/FolderRead.h"

#include <QByteArray>

#include <memory>
#include <unordered_set>
#include <vector>

namespace talvex {

class FolderSearch;

// The folders on a walk's way down, from its start to the folder it is in,
// each read whole. Each folder is opened by its name relative to its parent,
// so neither the depth nor the length of a path ever matters. A walk may keep
// only so many folders open: when descriptors run short, the folders highest
// up give theirs back first (the walk comes back to them last), and one is
// opened again from its nearest open ancestor, name by name, only when the
// walk needs to open a subfolder of it.
class FolderDescent
{
public:
    // At most `descriptors` folders open at once; 0 takes half of what the
    // process may still open, within bounds.
    explicit FolderDescent(int descriptors = 0);
    ~FolderDescent();
    FolderDescent(const FolderDescent &) = delete;
    FolderDescent &operator=(const FolderDescent &) = delete;

    // Opens and reads the start folder: a path, relative ones from the current
    // folder. False when it is no folder or cannot be read.
    bool enterStart(const QByteArray &path);
    // Opens and reads the subfolder `rawName` of the innermost folder. False,
    // and nothing entered, when it cannot be opened or read, or when it is a
    // folder already on the way down (a symbolic link back up the tree).
    bool enter(const char *rawName);
    // Back to the parent of the innermost folder.
    void leave();

    bool isEmpty() const { return m_levels.empty(); }
    size_t depth() const { return m_levels.size(); }
    const FolderRead &innermost() const { return m_levels.back()->read; }

    // A folder search whose pattern is relative to the innermost folder.
    bool findFirstBelow(FolderSearch &search, const QByteArray &pattern, quint32 attributeMask);

    int descriptorLimit() const { return m_limit; }
    // Folders opened again after giving their descriptor back, for tests and measurements.
    int reopenCount() const { return m_reopened; }

private:
    struct Level
    {
        FolderRead read;
        QByteArray nameInParent; // the start folder: its path
    };
    struct Identity
    {
        dev_t device;
        ino_t inode;
        bool operator==(const Identity &other) const
        {
            return device == other.device && inode == other.inode;
        }
    };
    struct IdentityHash
    {
        size_t operator()(const Identity &id) const
        {
            return std::hash<ino_t>()(id.inode) ^ (std::hash<dev_t>()(id.device) << 1);
        }
    };

    // The innermost folder's descriptor, opened again when it gave it back;
    // -1 when it can no longer be reached as the same folder.
    int innermostDescriptor();
    // Closes the open folder highest up, but the start folder, the innermost
    // one and `keep`, to make room. False when none can go.
    bool giveBackOne(size_t keep);
    void roomForOneMore(size_t keep);
    // Runs an open, and runs it again after giving back every descriptor that
    // can go when the process had run out of them.
    template <typename Open> bool withDescriptor(size_t keep, Open open);

    std::vector<std::unique_ptr<Level>> m_levels;
    std::unordered_set<Identity, IdentityHash> m_onTheWay;
    int m_limit = 0;
    int m_open = 0;
    int m_reopened = 0;
};

} // namespace talvex
