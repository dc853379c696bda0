#pragma once

#include "platform/WalkedFolders.h"

#include <QString>

namespace talvex {

// The shared stop state: why a run was asked to stop, if at all.
enum class Stop : qint32 {
    None = 0,
    ByUser = 1,     // the stop label was clicked
    ByWatchdog = 2, // the count display did not change between two ticks
};

// What a folder-walking run needs from the window that shows it. The state
// behind stopState() and nameCount() is shared by every run and by the
// handlers that run during a yield, so a run reads it afresh each time and
// changes it only through the host.
class RunHost
{
public:
    virtual ~RunHost() = default;
    virtual Stop stopState() = 0;
    virtual qint32 nameCount() const = 0;
    // Names counted since the last call; the count is read at the next
    // count update, so a walk may hand in a folder's names at once.
    virtual void addNames(qint32 names) = 0;
    // Sets the count display's caption; the watchdog compares captions.
    virtual void showCount(const QString &text) = 0;
    // One pass over the pending events, without waiting for new ones.
    virtual void yield() = 0;
    // A folder the walk passed by, or read only in part, and why (`error`:
    // the system's errno for an unreadable one). The window stays silent
    // about it, as it always has about folders it cannot read.
    virtual void folderSkipped(const QString &path, FolderSkip why, int error)
    {
        Q_UNUSED(path);
        Q_UNUSED(why);
        Q_UNUSED(error);
    }

    // The lines a run has added so far may go on now: a folder of a million
    // files holds no yield until its last name. Nothing for a host that
    // takes the lines at the run's end.
    virtual void passOnLines() {}

    // The stop test, the same for every run.
    bool stopAsked() { return stopState() != Stop::None; }
};

// A folder's lines go on in slices of this many, so a folder of a million
// files never holds all its lines at once.
constexpr qint32 kLinesPassedOnAtOnce = 4096;

inline const QString &countText(qint32 count)
{
    // A tree walk updates the count at every file of a folder, and the count
    // changes once a folder: the text made once is shared by every update
    // that shows it (a string made each time was 5 % of a warm walk).
    thread_local qint32 lastCount = -1;
    thread_local QString lastText;
    if (count != lastCount) {
        lastText = QString::number(count);
        lastCount = count;
    }
    return lastText;
}

// Count update followed by a yield: the one place where a stop can reach a run.
inline void countUpdateAndYield(RunHost &host)
{
    host.showCount(countText(host.nameCount()));
    host.yield();
}

// A watchdog tick: a count display that shows the same text as at the
// previous tick means the run found nothing new for a whole period.
inline void watchdogTick(const QString &countCaption, QString &lastCountText, Stop &stopState)
{
    if (countCaption == lastCountText)
        stopState = Stop::ByWatchdog;
    lastCountText = countCaption;
}

} // namespace talvex
