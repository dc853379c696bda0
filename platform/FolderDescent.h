#pragma once

#include "platform/FolderRead.h"
#include "platform/ReadAhead.h"
#include "platform/WalkedFolders.h"

#include <QByteArray>

#include <deque>
#include <memory>
#include <vector>

namespace talvex {

class FolderSearch;

// The folders on a walk's way down, from its start to the folder it is in,
// each read whole. Modelled on gnulib's fts: folders opened relative to
// their parent, a bounded ring of open descriptors, and a table of the
// folders' devices and inodes (here WalkedFolders) against loops. Each folder is opened by its name
// relative to its parent, so neither the depth nor the length of a path ever matters. A walk may
// keep only so many folders open: when descriptors run short, the folders highest up give theirs
// back first (the walk comes back to them last), and one is opened again from its nearest open
// ancestor, name by name, only when the walk needs to open a subfolder of it.
//
// While the walk lists a folder, a few threads (ReadAhead) open and read the
// subfolders it is about to enter, with part of the descriptors. The walk
// still enters them one by one in its own order, and decides on each as
// before (lastSkip()); what it does not enter, it never waits for.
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
    // and nothing entered, when it cannot be opened, when this walk listed
    // it before or has it on the way down (a symbolic link back up the
    // tree, or to a folder met earlier), or when it lies on a kernel file
    // system that the innermost folder is not on; lastSkip() tells which.
    bool enter(const char *rawName);
    // Why the last enterStart() or enter() that returned false did not
    // enter, and for an unreadable folder the system's errno.
    FolderSkip lastSkip() const { return m_lastSkip; }
    int lastError() const { return m_lastError; }
    // Back to the parent of the innermost folder.
    void leave();

    size_t depth() const { return m_levels.size(); }
    const FolderRead &innermost() const { return m_levels.back()->read; }

    // A folder search whose pattern is relative to the innermost folder.
    bool findFirstBelow(FolderSearch &search, const QByteArray &pattern, quint32 attributeMask);

    // Only the subfolders that pass `attributeMask` are read ahead: those
    // the walk goes on to enter. Every subfolder, unless told.
    void readAheadFolders(quint32 attributeMask) { m_aheadMask = attributeMask; }
    // Reading ahead begins with the first folder that was slow to open (see
    // FolderDescent.cpp); this begins it at once, for tests and measurements.
    void readAheadAtOnce() { m_aheadWanted = true; }

    int descriptorLimit() const { return m_limit; }
    // The most descriptors held at once by the reads ahead, which count
    // against descriptorLimit() with the open folders, for tests and measurements.
    int readAheadDescriptors() const { return m_readAhead ? m_readAhead->mostDescriptors() : 0; }
    // Folders opened again after giving their descriptor back, for tests and measurements.
    int reopenCount() const { return m_reopened; }

private:
    struct Level
    {
        FolderRead read;
        QByteArray nameInParent;             // the start folder: its path
        std::deque<ReadAhead::JobRef> ahead; // its subfolders being read ahead, in order
    };
    // A level to fill, one given back by leave() when there is one.
    std::unique_ptr<Level> freshLevel();
    void keepForReuse(std::unique_ptr<Level> level);
    // Queues the innermost folder's subfolders for reading ahead.
    void readAheadOfInnermost();
    // Opens a folder the walk reads itself, and learns from how long the
    // open took whether reading ahead is worth its threads.
    template <typename Open> bool timedOpen(Open open);
    // The read made ahead of the innermost folder's subfolder `rawName`, if any.
    bool takeReadAhead(const char *rawName, FolderRead &read, bool &entriesRead);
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

    // Before the levels: the threads end after every level has let go of its reads.
    std::unique_ptr<ReadAhead> m_readAhead;
    bool m_aheadWanted = false;
    // The thread's own waits at the last slow open, or at the first open.
    long m_waitsAtLastSlowOpen = -1;
    std::vector<std::unique_ptr<Level>> m_levels;
    std::vector<std::unique_ptr<Level>> m_spareLevels;
    WalkedFolders m_walked;
    FolderSkip m_lastSkip = FolderSkip::None;
    int m_lastError = 0;
    int m_limit = 0;
    int m_aheadDescriptors = 0; // of m_limit, for the reads ahead
    quint32 m_aheadMask = MaskEverything;
    int m_open = 0;
    int m_reopened = 0;
};

} // namespace talvex
