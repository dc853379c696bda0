#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

class QFontDialog;
class QPushButton;

namespace talvex {

// The font dialog of the text window: family, style, size, underline,
// strike-out and colour. It keeps its own choice between uses; a cancel leaves
// that choice as it was.
class FontDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FontDialog(QWidget *parent = nullptr);

    QFont font() const { return m_font; }
    QColor colour() const { return m_colour; }
    void setFontAndColour(const QFont &font, const QColor &colour);

    // Shows the dialog modally from its own choice; true when the user accepted.
    bool execute();

    // The choices on display while the dialog is up.
    QFontDialog *fontChoice() const { return m_fontChoice; }
    QColor shownColour() const { return m_shownColour; }
    void showColour(const QColor &colour);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pickColour();

    QFontDialog *m_fontChoice;
    QPushButton *m_colourButton;
    QFont m_font;
    QColor m_colour;
    QColor m_shownColour;
};

} // namespace talvex
