#pragma once

#include "app/RunWindow.h"
#include "app/YieldGate.h"
#include "listing/RunControl.h"
#include "listing/TreeLines.h"

namespace talvex {

// One run of a folder-walking listing of the main window, from the resets at
// its start to its end: the run host the listing core talks to. It owns the
// run's state — which run is under way, its tree lines, whether it switched
// the watchdog on — and on every way out it switches the watchdog off and
// gives the tree lines back. A run started during another's yield stacks on
// it and hands the window back to it at its end.
class ListingRun : public RunHost
{
public:
    // A catalogue walks the tree as the tree run does, into a file instead
    // of tree lines.
    enum class Kind { FolderNames, FolderContents, FolderTree, Catalogue };

    // The resets of the run proper: the stop label green and no stop asked
    // for; the contents, tree and catalogue runs also count from 0, and the
    // tree and catalogue runs forget the watchdog's last reading.
    ListingRun(RunWindow &window, Kind kind);
    ~ListingRun() override;
    ListingRun(const ListingRun &) = delete;
    ListingRun &operator=(const ListingRun &) = delete;

    // The innermost run under way, or none.
    static ListingRun *current() { return s_current; }
    // The lines of the innermost tree run that still holds its own: those of
    // a run a contents run interrupted, or of the run a tree run interrupted
    // once that one has given its lines back. None when no tree run holds lines.
    static TreeLineList *currentTreeLines();

    // A pass over the pending events at most every millisecond.
    static constexpr qint64 kYieldInterval = 1000000; // ns
    // For tests: 0 lets every yield take its pass, as the protocol reads.
    static void setYieldInterval(qint64 nanoseconds);

    void switchWatchdogOn();
    void switchWatchdogOff();
    // The walk is over: if its last yield was held back, the pass is taken
    // now, while the watchdog is still on.
    void endYields();
    // The stop label turns red: the tree run has ended.
    void showEnded();

    // The tree run's lines.
    const TreeLineList &treeLines() const { return m_treeLines; }
    // Gives the tree lines back.
    void releaseTreeLines();

    Stop stopState() override;
    qint32 nameCount() const override;
    void addNames(qint32 names) override;
    void showCount(const QString &text) override;
    void yield() override;

private:
    static ListingRun *s_current;

    RunWindow &m_window;
    ListingRun *const m_interrupted;
    TreeLineList m_treeLines;
    bool m_holdsTreeLines = false;
    bool m_watchdogSwitched = false;
    YieldGate m_yieldGate;
};

} // namespace talvex
