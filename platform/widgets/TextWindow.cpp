#include "platform/widgets/TextWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace talvex {

namespace {

// The indicator that draws the strike-out: styles have none.
constexpr int kStrikeOut = QsciScintillaBase::INDIC_CONTAINER;

// The editor's own accessible counts the characters from the start of the
// text to the caret at every paint that follows a change, listened to or
// not; with the caret at the end of a growing listing every addition cost
// more than the one before (a run of 120 000 names took 7.5 times as long as
// one of 40 000). Qt makes an accessible for every widget that sends an
// accessibility event, screen reader or none, so the window answers with a
// plain one of its own while no screen reader listens, and with the editor's
// from the moment one does.
bool screenReaderListens = false;

QAccessibleInterface *plainTextWindowAccessible(const QString &className, QObject *object)
{
    if (screenReaderListens || QAccessible::isActive() ||
        className != TextWindow::staticMetaObject.className())
        return nullptr;
    auto *window = qobject_cast<TextWindow *>(object);
    return window ? new QAccessibleWidget(window, QAccessible::EditableText) : nullptr;
}

class ScreenReaderWatch : public QAccessible::ActivationObserver
{
public:
    void accessibilityActiveChanged(bool active) override
    {
        screenReaderListens = active;
        if (!active)
            return;
        // Forgotten, so the next question makes the editor's own.
        for (QWidget *widget : QApplication::allWidgets()) {
            if (qobject_cast<TextWindow *>(widget)) {
                QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget);
                if (made && !made->textInterface())
                    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
            }
        }
    }
};

void answerForTextWindows()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(plainTextWindowAccessible);
    static ScreenReaderWatch watch;
    QAccessible::installActivationObserver(&watch);
}

} // namespace

// PRIMARY after a select-all: the window's bytes, copied out only when
// another program asks for them, or just before the window's text changes
// where it was selected.
class TextWindow::PrimaryOffer : public QMimeData
{
public:
    PrimaryOffer(const TextWindow *window, long length) : m_window(window), m_length(length) {}

    QStringList formats() const override { return {plainText()}; }
    bool hasFormat(const QString &mimeType) const override { return mimeType == plainText(); }

    // Called before the window's text changes at `position`.
    void keepOwnCopy(long position)
    {
        if (m_window && position < m_length) {
            m_copy = windowText();
            m_window = nullptr;
        }
    }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType) const override
    {
        if (mimeType != plainText())
            return {};
        return m_window ? windowText() : m_copy;
    }

private:
    static QString plainText() { return QStringLiteral("text/plain"); }

    QByteArray windowText() const
    {
        const long length = std::min(m_length, long(m_window->SendScintilla(SCI_GETLENGTH)));
        return QByteArray(m_window->bytes(0, length), length);
    }

    QPointer<const TextWindow> m_window;
    long m_length;
    QByteArray m_copy;
};

TextWindow::TextWindow(QWidget *parent)
    : QsciScintilla(parent), m_font(font()), m_colour(palette().color(QPalette::Text)),
      m_paper(palette().color(QPalette::Base))
{
    answerForTextWindows();
    showPlainDocument();
    setUtf8(true);
    setEolMode(EolUnix);
    setWrapMode(WrapNone);
    setMargins(0);
    setFolding(NoFoldStyle);
    setAutoIndent(false);
    setAutoCompletionSource(AcsNone);
    setBraceMatching(NoBraceMatch);
    // The scroll range follows the longest line shown so far: measuring every
    // line of a million to find the longest would cost more than the rest.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    // Set last: Scintilla turns them back to "as needed" whenever the wrap
    // mode changes.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Dropped files belong to the window around it.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);

    SendScintilla(SCI_INDICSETSTYLE, kStrikeOut, INDIC_STRIKE);
    // Text typed, pasted or added while strike-out is on is struck out too.
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length, int, int, int, int, int, int) {
                if ((type & SC_MOD_INSERTTEXT) && m_font.strikeOut())
                    strikeOut(position, length);
                if ((type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) && m_primaryOffer)
                    m_primaryOffer->keepOwnCopy(position);
            });
    applyStyles();
}

// A listing has one look throughout, so the document keeps no style byte for
// each character: one byte in two of a long listing, written and paged in at
// every addition (a contents run of a million names 1.56 s -> 1.37 s).
void TextWindow::showPlainDocument()
{
    // The editor's first document stays referenced: QsciScintilla holds on to
    // it until its own end.
    m_firstDocument = reinterpret_cast<void *>(SendScintilla(SCI_GETDOCPOINTER));
    SendScintilla(SCI_ADDREFDOCUMENT, 0UL, m_firstDocument);
    auto *plain = reinterpret_cast<void *>(
        SendScintilla(SCI_CREATEDOCUMENT, 0UL, long(SC_DOCUMENTOPTION_STYLES_NONE)));
    SendScintilla(SCI_SETDOCPOINTER, 0UL, plain);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, plain);
}

TextWindow::~TextWindow()
{
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, m_firstDocument);
}

void TextWindow::addLines(const QStringList &lines)
{
    addJoinedLines(textWindowLines(lines));
}

void TextWindow::addJoinedLines(const QByteArray &joined)
{
    if (joined.isEmpty())
        return;
    const long length = SendScintilla(SCI_GETLENGTH);
    // Not kept for undo: a million lines would be held twice.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0);
    if (length > 0 && SendScintilla(SCI_GETCHARAT, length - 1) != '\n')
        SendScintilla(SCI_APPENDTEXT, uintptr_t(1), "\n");
    const long start = SendScintilla(SCI_GETLENGTH);
    {
        // Every addition changes the scroll range, and the scroll area answers
        // each change with a queued call of its own (an event posted, the
        // event loop woken, the call made at the next yield) that only matters
        // to scroll bars shown as needed: 6 % of a contents run of a million
        // names in a profile, half posting, half calling. The editor sets its
        // bars itself and listens to them only for the user's scrolling,
        // which never happens in here.
        const QSignalBlocker vertical(verticalScrollBar());
        const QSignalBlocker horizontal(horizontalScrollBar());
        const bool quiet = changeQuietly(
            [&] { SendScintilla(SCI_APPENDTEXT, uintptr_t(joined.size()), joined.constData()); });
        // Otherwise the change notice struck the new text out.
        if (quiet && m_font.strikeOut())
            strikeOut(start, SendScintilla(SCI_GETLENGTH) - start);
        SendScintilla(SCI_SETUNDOCOLLECTION, 1);
        SendScintilla(SCI_EMPTYUNDOBUFFER);
        SendScintilla(SCI_GOTOPOS, SendScintilla(SCI_GETLENGTH));
    }
    if (m_paced)
        pace();
    Q_EMIT linesAdded(start, SendScintilla(SCI_GETLENGTH) - start);
}

void TextWindow::clear()
{
    // Kept first: a quiet change sends no notice to keep it by.
    if (m_primaryOffer)
        m_primaryOffer->keepOwnCopy(0);
    changeQuietly([this] { QsciScintilla::clear(); });
}

// The change notice of an insertion or a deletion makes QScintilla convert
// the whole text changed to UTF-16 for screen readers, listened to or not:
// half the cost of adding a million lines (1.98 s against 0.92 s, measured),
// 0.3 s of clearing them (in a profile).
bool TextWindow::changeQuietly(const std::function<void()> &change)
{
    if (QAccessible::isActive()) {
        change();
        return false;
    }
    const long eventMask = SendScintilla(SCI_GETMODEVENTMASK);
    SendScintilla(SCI_SETMODEVENTMASK, 0UL);
    change();
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(eventMask));
    return true;
}

void TextWindow::setPaced(bool paced)
{
    m_paced = paced;
    m_heldRepaint.forgetLastRepaint();
    if (!paced)
        m_heldRepaint.release();
}

// A contents run adds each folder's lines and lets the events through after
// it: a repaint each time cost more than reading the folder. The window and
// its scroll bars are painted whole when the repaint is released.
void TextWindow::pace()
{
    if (m_heldRepaint.dueOrHold())
        m_heldRepaint.release();
}

int TextWindow::lineCount() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    if (length == 0)
        return 0;
    const long last = SendScintilla(SCI_GETCHARAT, length - 1);
    const int lines = int(SendScintilla(SCI_GETLINECOUNT));
    return last == '\n' || last == '\r' ? lines - 1 : lines;
}

int TextWindow::selectionLength() const
{
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    if (end <= start)
        return 0;
    // Counted in the window's own bytes: a selection of a million lines is
    // not copied out to measure it.
    const auto *selected = reinterpret_cast<const unsigned char *>(bytes(start, end));
    int length = 0;
    for (long i = 0; i < end - start; ++i) {
        const unsigned char byte = selected[i];
        length += (byte & 0xc0) != 0x80; // each character's first byte
        length += byte >= 0xf0;          // outside the BMP: two code units
        length += byte == '\n';
    }
    return length;
}

void TextWindow::copy()
{
    // Rectangles and several ranges are Scintilla's to put together.
    if (SendScintilla(SCI_SELECTIONISRECTANGLE) || SendScintilla(SCI_GETSELECTIONS) > 1) {
        QsciScintilla::copy();
        return;
    }
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    if (end <= start)
        return;
    // One copy of the bytes, instead of Scintilla's byte by byte and two more.
    QGuiApplication::clipboard()->setMimeData(
        toMimeData(QByteArray(bytes(start, end), end - start), false));
}

void TextWindow::selectAll(bool select)
{
    // Screen readers hear of a selection through the editor's own path.
    if (!select || QAccessible::isActive()) {
        QsciScintilla::selectAll(select);
        return;
    }
    // The editor's own select-all copies the text byte by byte for PRIMARY,
    // several times over: 340-520 ms for a million lines, and one plain copy
    // still took 115 ms. Setting the range directly skips that; the text is
    // copied only if another program asks for it.
    SendScintilla(SCI_CLEARSELECTIONS);
    const long length = SendScintilla(SCI_GETLENGTH);
    SendScintilla(SCI_SETSELECTION, 0UL, length);
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (length > 0 && clipboard->supportsSelection()) {
        m_primaryOffer = new PrimaryOffer(this, length);
        clipboard->setMimeData(m_primaryOffer, QClipboard::Selection);
    }
    // What the editor's own claim tells hasSelectedText() and the selection signals.
    Q_EMIT QSCN_SELCHANGED(length > 0);
}

void TextWindow::addContextActions(const QList<QAction *> &actions)
{
    m_contextActions += actions;
}

QMenu *TextWindow::createContextMenu()
{
    QMenu *menu = createStandardContextMenu();
    if (menu && !m_contextActions.isEmpty()) {
        menu->addSeparator();
        menu->addActions(m_contextActions);
    }
    return menu;
}

void TextWindow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TextWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

const char *TextWindow::bytes(long start, long end) const
{
    return reinterpret_cast<const char *>(
        SendScintilla(SCI_GETRANGEPOINTER, uintptr_t(start), long(end - start)));
}

void TextWindow::setTextFont(const QFont &font, const QColor &colour)
{
    m_font = font;
    QsciScintilla::setColor(colour);
    m_colour = colour;
    applyStyles();
}

void TextWindow::setColor(const QColor &colour)
{
    setTextFont(m_font, colour);
}

void TextWindow::setPaper(const QColor &colour)
{
    QsciScintilla::setPaper(colour);
    m_paper = colour;
    applyStyles();
}

void TextWindow::applyStyles()
{
    // The font is taken in points: one given in pixels is converted at the
    // window's resolution, which Scintilla converts back with.
    const double points =
        m_font.pointSizeF() > 0 ? m_font.pointSizeF() : m_font.pixelSize() * 72.0 / logicalDpiY();
    SendScintilla(SCI_STYLESETFONT, STYLE_DEFAULT, m_font.family().toUtf8().constData());
    SendScintilla(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT,
                  long(qRound(points * SC_FONT_SIZE_MULTIPLIER)));
    SendScintilla(SCI_STYLESETWEIGHT, STYLE_DEFAULT, long(m_font.weight()));
    SendScintilla(SCI_STYLESETITALIC, STYLE_DEFAULT, long(m_font.italic()));
    SendScintilla(SCI_STYLESETUNDERLINE, STYLE_DEFAULT, long(m_font.underline()));
    SendScintilla(SCI_STYLESETFORE, STYLE_DEFAULT, m_colour);
    SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, m_paper);
    // Every style as the default one: the text, control characters, the
    // space after the last line.
    SendScintilla(SCI_STYLECLEARALL);

    SendScintilla(SCI_INDICSETFORE, kStrikeOut, m_colour);
    const long length = SendScintilla(SCI_GETLENGTH);
    SendScintilla(SCI_SETINDICATORCURRENT, kStrikeOut);
    if (m_font.strikeOut())
        strikeOut(0, length);
    else
        SendScintilla(SCI_INDICATORCLEARRANGE, 0, length);
}

void TextWindow::strikeOut(long start, long length)
{
    SendScintilla(SCI_SETINDICATORCURRENT, kStrikeOut);
    SendScintilla(SCI_INDICATORFILLRANGE, start, length);
}

QMimeData *TextWindow::toMimeData(const QByteArray &text, bool) const
{
    auto *mime = new QMimeData;
    // Kept as the UTF-8 bytes that X hands on: a million lines are not
    // converted to a QString and back for every program that reads them.
    mime->setData(QStringLiteral("text/plain"), text);
    return mime;
}

bool TextWindow::focusNextPrevChild(bool next)
{
    return QAbstractScrollArea::focusNextPrevChild(next);
}

} // namespace talvex
