#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace talvex {

// Holds a widget's repaints back to one per interval while it changes
// faster than that: its updates stay off until the interval is up, then it
// is painted whole, as it is by then. What the widget holds is exact at every
// change; only the painting waits.
class HeldRepaint
{
public:
    HeldRepaint(QWidget *widget, int intervalMs) : m_widget(widget), m_interval(intervalMs)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { release(); });
    }

    // Asked at a change: true when the interval since the last repaint is up,
    // and the caller then releases the repaint once the change is made;
    // otherwise the widget's updates are off until the interval ends.
    bool dueOrHold()
    {
        if (!m_sinceRepaint.isValid() || m_sinceRepaint.elapsed() >= m_interval)
            return true;
        if (m_widget->updatesEnabled()) {
            m_widget->setUpdatesEnabled(false);
            m_timer.start(m_interval);
        }
        return false;
    }

    // Paints what was held back, at the next paint, and starts a new interval.
    void release()
    {
        m_timer.stop();
        m_sinceRepaint.restart();
        if (!m_widget->updatesEnabled())
            m_widget->setUpdatesEnabled(true); // marks the whole widget for the next paint
    }

    // The next change is painted at once.
    void forgetLastRepaint() { m_sinceRepaint.invalidate(); }

private:
    QWidget *m_widget;
    int m_interval;
    QElapsedTimer m_sinceRepaint;
    QTimer m_timer;
};

} // namespace talvex
