/*
 * Implements the RunHost side of a listing on top of the shared NameCount, StopState and
 * LastCountText from Unit1. Runs stack through s_current and m_interrupted: the constructor pushes
 * a run, the destructor pops it, and only the outermost run turns the window idle again. yield and
 * endYields leave it to YieldGate when pending events get processed.
 */
#include "app/ListingRun.h"

#include "app/Unit1.h"

#include <QCoreApplication>

namespace talvex {

ListingRun *ListingRun::s_current = nullptr;

namespace {

// Read by each run's constructor, so a changed interval takes effect from the next run onward.
qint64 yieldInterval = ListingRun::kYieldInterval;

} // namespace

void ListingRun::setYieldInterval(qint64 nanoseconds)
{
    yieldInterval = nanoseconds;
}

TreeLineList *ListingRun::currentTreeLines()
{
    // The search walks from the innermost run outward and skips any run that has released its
    // lines.
    for (ListingRun *run = s_current; run; run = run->m_interrupted) {
        if (run->m_holdsTreeLines)
            return &run->m_treeLines;
    }
    return nullptr;
}

ListingRun::ListingRun(RunWindow &window, Kind kind)
    : m_window(window), m_interrupted(s_current), m_holdsTreeLines(kind == Kind::FolderTree),
      m_yieldGate(yieldInterval)
{
    s_current = this;
    m_window.showRunning(true);
    m_window.setStopLabelColour(StopLabelRunning);
    // A folder-names run adds to the count of the run before it instead of starting from 0.
    if (kind != Kind::FolderNames)
        NameCount = 0;
    StopState = Stop::None;
    if (kind == Kind::FolderTree || kind == Kind::Catalogue)
        LastCountText.clear();
}

ListingRun::~ListingRun()
{
    // This runs in the destructor, so the watchdog also goes off when a run ends by an exception.
    if (m_watchdogSwitched)
        switchWatchdogOff();
    releaseTreeLines();
    s_current = m_interrupted;
    if (!m_interrupted)
        m_window.showRunning(false);
}

void ListingRun::switchWatchdogOn()
{
    m_window.switchWatchdog(true);
    m_watchdogSwitched = true;
}

void ListingRun::switchWatchdogOff()
{
    m_window.switchWatchdog(false);
    m_watchdogSwitched = false;
}

void ListingRun::endYields()
{
    if (m_yieldGate.owesPass())
        QCoreApplication::processEvents();
}

void ListingRun::showEnded()
{
    m_window.setStopLabelColour(StopLabelStopped);
}

void ListingRun::releaseTreeLines()
{
    m_treeLines = TreeLineList();
    m_holdsTreeLines = false;
}

Stop ListingRun::stopState()
{
    return StopState;
}

qint32 ListingRun::nameCount() const
{
    return NameCount;
}

void ListingRun::addNames(qint32 names)
{
    NameCount += names;
}

void ListingRun::showCount(const QString &text)
{
    m_window.showCount(text);
}

void ListingRun::yield()
{
    if (m_yieldGate.passDue())
        QCoreApplication::processEvents();
}

} // namespace talvex
