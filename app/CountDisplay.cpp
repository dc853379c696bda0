#include "app/CountDisplay.h"

#include <QLabel>

namespace talvex {

CountDisplay::CountDisplay(QLabel *label, QObject *parent)
    : QObject(parent), m_label(label), m_heldRepaint(label, kRepaintInterval)
{
}

void CountDisplay::show(const QString &text)
{
    const bool repaintNow = m_heldRepaint.dueOrHold();
    const qsizetype oldLength = m_label->text().size();
    m_label->setText(text);
    // Digits share one width, so the size changes only with the number of
    // digits. A fixed size also spares the window a layout request per update.
    if (text.size() != oldLength || !m_sized) {
        m_label->setFixedSize(m_label->sizeHint());
        m_sized = true;
    }
    if (repaintNow)
        m_heldRepaint.release();
}

} // namespace talvex
