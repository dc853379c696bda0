#include "app/ListingRun.h"

#include "app/Unit1.h"

#include <QCoreApplication>
#include <QTimer>

namespace talvex {

// The stop label's colours: green from a run's start, red once a tree run has
// ended or the label was clicked.
const QColor StopLabelRunning{0, 255, 64};
const QColor StopLabelStopped{255, 0, 0};

namespace {

qint64 yieldInterval = ListingRun::kYieldInterval;

} // namespace

void ListingRun::setYieldInterval(qint64 nanoseconds)
{
    yieldInterval = nanoseconds;
}

ListingRun::ListingRun(TForm1 &form, Kind kind)
    : m_form(form), m_interruptedRun(form.m_run), m_yieldGate(yieldInterval)
{
    m_form.m_run = this;
    m_form.ActionSave->setEnabled(false);
    m_form.ActionPrint->setEnabled(false);
    if (kind == Kind::FolderTree) {
        // A run started during another one's yield gives that run its lines back at its end.
        m_interruptedLines = m_form.TreeLines;
        m_form.TreeLines = &m_treeLines;
        m_ownsTreeLines = true;
    }
    m_form.setStopLabelColour(StopLabelRunning);
    if (kind != Kind::FolderNames)
        NameCount = 0;
    StopState = Stop::None;
    if (kind == Kind::FolderTree)
        LastCountText.clear();
}

ListingRun::~ListingRun()
{
    if (m_watchdogSwitched)
        switchWatchdogOff();
    releaseTreeLines();
    m_form.m_run = m_interruptedRun;
    // Saved or printed, the text of a run under way would be cut short.
    if (!m_interruptedRun) {
        m_form.ActionSave->setEnabled(true);
        m_form.ActionPrint->setEnabled(true);
    }
}

void ListingRun::switchWatchdogOn()
{
    // QTimer::start would restart a timer that is already on.
    if (!m_form.Timer1->isActive())
        m_form.Timer1->start();
    m_watchdogSwitched = true;
}

void ListingRun::switchWatchdogOff()
{
    m_form.Timer1->stop();
    m_watchdogSwitched = false;
}

void ListingRun::endYields()
{
    if (m_yieldGate.owesPass())
        QCoreApplication::processEvents();
}

void ListingRun::showEnded()
{
    m_form.setStopLabelColour(StopLabelStopped);
}

void ListingRun::releaseTreeLines()
{
    if (!m_ownsTreeLines)
        return;
    m_form.TreeLines = m_interruptedLines;
    m_treeLines = TreeLineList();
    m_ownsTreeLines = false;
}

Stop &ListingRun::stopState()
{
    return StopState;
}

qint32 &ListingRun::nameCount()
{
    return NameCount;
}

void ListingRun::showCount(const QString &text)
{
    m_form.showCount(text);
}

void ListingRun::yield()
{
    if (m_yieldGate.passDue())
        QCoreApplication::processEvents();
}

} // namespace talvex
