#pragma once

#include "app/YieldGate.h"
#include "listing/RunControl.h"
#include "listing/TreeLines.h"

namespace talvex {

class TForm1;

// One run of a folder-walking listing of the main window, from the resets at
// its start to its end: the run host the listing core talks to. It owns, for
// the run's length, the watchdog switch, the stop label's colour, the tree
// lines and the count display's updates, and on every way out it switches
// the watchdog off and gives the tree lines back.
class ListingRun : public RunHost
{
public:
    enum class Kind { FolderNames, FolderContents, FolderTree };

    // The resets of the run proper: the stop label green and no stop asked
    // for; the contents and tree runs also count from 0, and the tree run
    // forgets the watchdog's last reading.
    ListingRun(TForm1 &form, Kind kind);
    ~ListingRun() override;
    ListingRun(const ListingRun &) = delete;
    ListingRun &operator=(const ListingRun &) = delete;

    // A pass over the pending events at most every millisecond.
    static constexpr qint64 kYieldInterval = 1000000; // ns
    // For tests: 0 lets every yield take its pass, as the protocol reads.
    static void setYieldInterval(qint64 nanoseconds);

    // On keeps a watchdog that is already on in its period.
    void switchWatchdogOn();
    void switchWatchdogOff();
    // The walk is over: if its last yield was held back, the pass is taken
    // now, while the watchdog is still on.
    void endYields();
    // The stop label turns red: the tree run has ended.
    void showEnded();

    // The tree run's lines, which the form's TreeLines point to meanwhile.
    TreeLineList &treeLines() { return m_treeLines; }
    // Gives the tree lines back; the form's TreeLines point to those of the
    // run this one interrupted, if any.
    void releaseTreeLines();

    Stop &stopState() override;
    qint32 &nameCount() override;
    void showCount(const QString &text) override;
    void yield() override;

private:
    TForm1 &m_form;
    TreeLineList m_treeLines;
    TreeLineList *m_interruptedLines = nullptr;
    ListingRun *m_interruptedRun = nullptr;
    bool m_ownsTreeLines = false;
    bool m_watchdogSwitched = false;
    YieldGate m_yieldGate;
};

} // namespace talvex
