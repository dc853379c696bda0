#pragma once

#include <Qsci/qsciscintilla.h>

#include "platform/widgets/HeldRepaint.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QStringEncoder>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QMimeData;

namespace talvex {

// The main window's text window. It holds its text as the listings write it:
// every added line ends in a line break ("\n"), and a line feed or carriage
// return inside a line stays a character there (shown as a line end). Plain
// text in UTF-8, no wrap, both scroll bars always shown, no margins; files
// dropped on it are left to the window around it.
class TextWindow : public QsciScintilla
{
    Q_OBJECT
public:
    explicit TextWindow(QWidget *parent = nullptr);
    ~TextWindow() override;

    // Adds lines at the end in one step: one change of the text and one
    // repaint however many lines, the text before them left as it is. A text
    // that does not end in a line break gets one first, so no line joins the
    // one before it. The caret goes to the end, and the view follows it.
    void addLines(const QStringList &lines);
    // The same for lines already joined by textWindowLines().
    void addJoinedLines(const QByteArray &joined);

    // While paced (a listing under way), additions repaint the window at
    // most every kPaceInterval ms, however often the run lets the events
    // through; the end of pacing repaints what was held back.
    static constexpr int kPaceInterval = 100; // ms
    void setPaced(bool paced);

Q_SIGNALS:
    // Lines went in at the end: where and how many bytes. Bulk additions
    // send no Scintilla change notice (see addJoinedLines), so this is the
    // one to watch.
    void linesAdded(long position, long length);

public:
    // The number of lines; an empty window has none, and the empty rest
    // after a final line break is no line of its own.
    int lineCount() const;

    // The selection's length in characters (UTF-16 code units), each line
    // feed counted as two, as the line break it stands for is (CR LF).
    int selectionLength() const;

    // Font, colour, underline and strike-out for the whole text, also for
    // text added later. A font sized in pixels keeps its pixel size.
    void setTextFont(const QFont &font, const QColor &colour);
    QFont textFont() const { return m_font; }
    QColor textColour() const { return m_colour; }

    void setColor(const QColor &colour) override;
    void setPaper(const QColor &colour) override;

    // The selection to the clipboard as plain text, as it is held; without
    // a selection the clipboard keeps what it holds. Ctrl+C does the same.
    void copy() override;

    // Empties the window. The selection offered as PRIMARY keeps the text
    // it offered.
    void clear() override;

    // Selects the whole text, caret at its start, and offers it as X11's
    // PRIMARY selection, as the editor's own select-all does: what is pasted
    // elsewhere is the text as it was selected, even after it changed.
    void selectAll(bool select = true) override;

    // Entries that the window around it adds below the editor's own in the
    // context menu; they stay the caller's.
    void addContextActions(const QList<QAction *> &actions);
    // The context menu as a right click shows it; the caller owns it.
    QMenu *createContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Plain text only, for the clipboard and for drags out of the window.
    QMimeData *toMimeData(const QByteArray &text, bool rectangular) const override;
    // Tab and Shift+Tab move on to the next control, as everywhere else in the window.
    bool focusNextPrevChild(bool next) override;

private:
    class PrimaryOffer;

    // The window's own bytes from `start` to `end`, read in place.
    const char *bytes(long start, long end) const;
    void showPlainDocument();
    void applyStyles();
    void strikeOut(long start, long length);
    // Makes `change` without the editor's change notices while no screen
    // reader listens; true when it did.
    bool changeQuietly(const std::function<void()> &change);
    void pace();

    QFont m_font;
    QColor m_colour;
    QColor m_paper;
    QList<QAction *> m_contextActions;
    // The clipboard owns it; gone once something else takes PRIMARY.
    QPointer<PrimaryOffer> m_primaryOffer;
    bool m_paced = false;
    void *m_firstDocument = nullptr;
    HeldRepaint m_heldRepaint{this, kPaceInterval};
};

// Lines as the text window takes them in one step: UTF-8, each line ending
// in "\n". `lines` is any list of QString.
template <typename Lines> QByteArray textWindowLines(const Lines &lines)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    qsizetype characters = 0;
    for (const QString &line : lines)
        characters += line.size() + 1;
    // Room for the longest encoding; the pages never written are never used.
    QByteArray joined(encoder.requiredSpace(characters), Qt::Uninitialized);
    char *end = joined.data();
    for (const QString &line : lines) {
        end = encoder.appendToBuffer(end, line);
        *end++ = '\n';
    }
    joined.truncate(end - joined.constData());
    return joined;
}

} // namespace talvex
