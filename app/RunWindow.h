#pragma once

#include <QColor>
#include <QString>

namespace talvex {

// What a listing run changes on the window that shows it, and nothing more:
// the run keeps its own state and tells the window only what it must show.
class RunWindow
{
public:
    // Running: saving and printing are off, since the text of a run under
    // way would be cut short. Idle: the last run has ended.
    virtual void showRunning(bool running) = 0;
    // On keeps a watchdog that is already on in its period.
    virtual void switchWatchdog(bool on) = 0;
    virtual void setStopLabelColour(const QColor &colour) = 0;
    // The count display's caption; the watchdog compares captions.
    virtual void showCount(const QString &text) = 0;

protected:
    ~RunWindow() = default;
};

} // namespace talvex
