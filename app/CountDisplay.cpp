#include "app/CountDisplay.h"

#include <QLabel>

namespace talvex {

CountDisplay::CountDisplay(QLabel *label, QObject *parent) : QObject(parent), m_label(label)
{
    m_heldRepaint.setSingleShot(true);
    connect(&m_heldRepaint, &QTimer::timeout, this, &CountDisplay::repaint);
}

void CountDisplay::show(const QString &text)
{
    const bool repaintNow =
        !m_sinceRepaint.isValid() || m_sinceRepaint.elapsed() >= kRepaintInterval;
    if (!repaintNow && m_label->updatesEnabled()) {
        m_label->setUpdatesEnabled(false);
        m_heldRepaint.start(kRepaintInterval);
    }
    const qsizetype oldLength = m_label->text().size();
    m_label->setText(text);
    // Digits share one width, so the size changes only with the number of
    // digits. A fixed size also spares the window a layout request per update.
    if (text.size() != oldLength || !m_sized) {
        m_label->setFixedSize(m_label->sizeHint());
        m_sized = true;
    }
    if (repaintNow)
        repaint();
}

void CountDisplay::repaint()
{
    m_heldRepaint.stop();
    m_sinceRepaint.restart();
    if (!m_label->updatesEnabled())
        m_label->setUpdatesEnabled(true); // marks the whole label for the next paint
}

} // namespace talvex
