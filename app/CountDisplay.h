#pragma once

#include "platform/widgets/HeldRepaint.h"

#include <QObject>

class QLabel;

namespace talvex {

// The count display of a walking run. Its caption is exact at every update,
// since the watchdog compares captions; its repaint is held back to one per
// interval, because under X a repaint per visited entry would cost more than
// the walk itself.
class CountDisplay : public QObject
{
public:
    static constexpr int kRepaintInterval = 50; // ms

    CountDisplay(QLabel *label, QObject *parent);
    void show(const QString &text);

private:
    QLabel *m_label;
    HeldRepaint m_heldRepaint;
    bool m_sized = false;
};

} // namespace talvex
