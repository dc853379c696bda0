#include "app/CountDisplay.h"

#include <QLabel>

namespace talvex {

CountDisplay::CountDisplay(QLabel *label, QObject *parent)
    : QObject(parent), m_label(label), m_heldRepaint(label, kRepaintInterval)
{
}

void CountDisplay::show(const QString &text)
{
    // A tree walk shows its count again at every file of a folder, and it
    // changes once a folder: an unchanged caption has nothing to change or
    // paint (a held repaint ends by its own timer); asking the clock and the
    // label at every file was about 3 % of the window's walk in a profile.
    if (m_sized && m_label->text() == text)
        return;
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
