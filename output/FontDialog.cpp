/*
 * Builds a modal dialog around an embedded, non-native QFontDialog, adding a colour button and its
 * own OK and Cancel buttons. The kept choice lives in m_font and m_colour. The values on display
 * live in the font choice and in m_shownColour. execute copies the kept choice onto the display,
 * runs the dialog, and copies the display back only on acceptance, so a cancel leaves the kept
 * choice as it was. pickColour and showColour change only the displayed colour. An event filter
 * takes Escape and Enter away from the embedded font dialog and gives them to this one.
 */
#include "output/FontDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvex {

FontDialog::FontDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Schriftart"));

    // The toolkit's font dialog, embedded without its own buttons: it offers
    // family, style, size, underline and strike-out but no colour.
    m_fontChoice = new QFontDialog(this);
    // Qt::Widget turns the font dialog into a child widget that the layout below can place,
    // instead of a window of its own.
    m_fontChoice->setWindowFlags(Qt::Widget);
    m_fontChoice->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    m_fontChoice->setSizeGripEnabled(false);
    // This filter is the hook that eventFilter uses to intercept the embedded dialog's keys.
    m_fontChoice->installEventFilter(this);

    auto *colourLabel = new QLabel(QStringLiteral("Farbe:"), this);
    m_colourButton = new QPushButton(this);
    m_colourButton->setMinimumWidth(80);
    // With auto-default off, Enter pressed while the colour button has focus still goes to the OK
    // button instead of opening the colour picker.
    m_colourButton->setAutoDefault(false);
    connect(m_colourButton, &QPushButton::clicked, this, &FontDialog::pickColour);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *colourRow = new QHBoxLayout;
    colourRow->addWidget(colourLabel);
    colourRow->addWidget(m_colourButton);
    colourRow->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_fontChoice);
    layout->addLayout(colourRow);
    layout->addWidget(buttons);

    // Seeds the kept choice with the dialog's own font and text colour, so execute has something
    // to show even if setFontAndColour is never called.
    setFontAndColour(font(), palette().color(QPalette::Text));
}

void FontDialog::setFontAndColour(const QFont &font, const QColor &colour)
{
    m_font = font;
    m_colour = colour;
}

bool FontDialog::execute()
{
    m_fontChoice->setCurrentFont(m_font);
    showColour(m_colour);
    if (exec() != QDialog::Accepted)
        return false;
    // Reads the displayed values, not the kept ones, so the user's edits become the new choice; a
    // cancel has already returned above.
    setFontAndColour(m_fontChoice->currentFont(), m_shownColour);
    return true;
}

bool FontDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The embedded font choice is a dialog of its own: Escape would close it
    // alone and leave this one empty, also when shown again, and Enter would
    // find no button there. Both keys belong to this dialog.
    if (watched == m_fontChoice && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Cancel) || key->key() == Qt::Key_Return ||
            key->key() == Qt::Key_Enter) {
            // Passing the key to QDialog's keyPressEvent makes Escape reject and Enter press the
            // default OK. Returning true keeps the embedded dialog from handling the key as well.
            keyPressEvent(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FontDialog::showColour(const QColor &colour)
{
    m_shownColour = colour;
    m_colourButton->setText(colour.name());
    QPalette buttonPalette = m_colourButton->palette();
    buttonPalette.setColor(QPalette::Button, colour);
    // The label colour follows the lightness so the hex name stays readable: a lightness of 40
    // gets white text, 200 gets black.
    buttonPalette.setColor(QPalette::ButtonText, colour.lightness() < 128 ? Qt::white : Qt::black);
    m_colourButton->setPalette(buttonPalette);
}

void FontDialog::pickColour()
{
    const QColor picked = QColorDialog::getColor(m_shownColour, this, QStringLiteral("Farbe"));
    // getColor returns an invalid colour when its dialog is cancelled, and the shown colour then
    // stays unchanged.
    if (picked.isValid())
        showColour(picked);
}

} // namespace talvex
