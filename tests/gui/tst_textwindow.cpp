// The text window on its own: how it holds added lines, counts lines and
// selections, copies, shows its font and colours, and where it breaks lines.
#include "platform/NameText.h"
#include "platform/widgets/DesignStyle.h"
#include "platform/widgets/TextWindow.h"
#include "support/TestMain.h"

#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <dlfcn.h>

using namespace talvex;

namespace {

using Sci = QsciScintillaBase;

void select(TextWindow &memo, long start, long end)
{
    memo.SendScintilla(Sci::SCI_SETSEL, start, end);
}

// The characters at which the window ends a line, with the character itself.
QList<char32_t> lineBreakCharacters(const TextWindow &memo)
{
    QList<char32_t> found;
    const int lines = int(memo.SendScintilla(Sci::SCI_GETLINECOUNT));
    for (int line = 0; line + 1 < lines; ++line) {
        const long end = memo.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
        const long next = memo.SendScintilla(Sci::SCI_POSITIONFROMLINE, line + 1);
        for (char32_t c : memo.text(int(end), int(next)).toUcs4())
            found.append(c);
    }
    return found;
}

// The bytes over which Scintilla was asked to count characters.
long bytesCounted = 0;

} // namespace

// Every message to Scintilla, the editor's own included, goes through this
// one entry point of its library; the test's own comes first and counts the
// character counts asked for before handing the message on.
long QsciScintillaBase::SendScintilla(unsigned int msg, unsigned long wParam, long lParam) const
{
    using Entry = long (*)(const QsciScintillaBase *, unsigned int, unsigned long, long);
    static const auto library =
        reinterpret_cast<Entry>(dlsym(RTLD_NEXT, "_ZNK17QsciScintillaBase13SendScintillaEjml"));
    if (msg == SCI_COUNTCHARACTERS)
        bytesCounted += lParam - long(wParam);
    return library(this, msg, wParam, lParam);
}

class TestTextWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addLines_data();
    void addLines();
    void addedLinesScrollIntoView();
    void additionsCountNoCharactersWithoutScreenReader();
    void screenReaderGetsTheEditorsText();
    void clearingConvertsNothingWithoutScreenReader();
    void pacedAdditionsArePaintedAtTheEnd();
    void lineCount_data();
    void lineCount();
    void selectionLength_data();
    void selectionLength();
    void copyIsPlainTextAsHeld();
    void selectAllAsTheEditorsOwn_data();
    void selectAllAsTheEditorsOwn();
    void fontColourUnderlineStrikeOut();
    void pixelFontKeepsItsSize();
    void coloursPainted();
    void scrollBarsMarginsDrops();
    void tabMovesOn();
    void contextMenuInGerman();
    void everyLineBreakCharacterShowsAsQuestionMark();
};

void TestTextWindow::addLines_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("after");
    QTest::newRow("one empty line in an empty window") << "" << QStringList{""} << "\n";
    QTest::newRow("lines in an empty window") << "" << QStringList{"a", "b"} << "a\nb\n";
    QTest::newRow("after a line break") << "alt\n" << QStringList{"a"} << "alt\na\n";
    QTest::newRow("a text without a final line break gets one first")
        << "alt" << QStringList{"a", "b"} << "alt\na\nb\n";
    QTest::newRow("line feed and carriage return inside a line stay")
        << "" << QStringList{"X\n\r", "-----"} << "X\n\r\n-----\n";
    QTest::newRow("nothing to add") << "alt" << QStringList{} << "alt";
    QTest::newRow("umlauts and characters outside the BMP")
        << "" << QStringList{"Grüße aus Köln", "\U0001F3B5.mp3"}
        << "Grüße aus Köln\n\U0001F3B5.mp3\n";
}

void TestTextWindow::addLines()
{
    QFETCH(QString, before);
    QFETCH(QStringList, lines);
    QFETCH(QString, after);
    TextWindow memo;
    memo.setText(before);
    const long length = memo.SendScintilla(Sci::SCI_GETLENGTH);
    // Only ever added at the end: what was there is not taken out and put back.
    QList<int> insertedAt;
    bool deleted = false;
    connect(&memo, &Sci::SCN_MODIFIED, this,
            [&](int position, int type, const char *, int, int, int, int, int, int, int) {
                if (type & Sci::SC_MOD_INSERTTEXT)
                    insertedAt.append(position);
                deleted = deleted || (type & Sci::SC_MOD_DELETETEXT);
            });
    connect(&memo, &TextWindow::linesAdded, this,
            [&](long position) { insertedAt.append(int(position)); });

    memo.addLines(lines);

    QCOMPARE(memo.text(), after);
    QVERIFY(!deleted);
    for (int position : insertedAt)
        QVERIFY(position >= length);
    QVERIFY(!memo.isUndoAvailable());
}

void TestTextWindow::addedLinesScrollIntoView()
{
    TextWindow memo;
    memo.resize(200, 200);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.addLines(QStringList(1000, QStringLiteral("Zeile")));
    QVERIFY(memo.firstVisibleLine() > 900);
    QVERIFY(!memo.hasSelectedText());
}

// Each addition followed by a paint must cost its own lines only: no count of
// the characters from the start of the text to the caret, which grows with
// the text.
void TestTextWindow::additionsCountNoCharactersWithoutScreenReader()
{
    QVERIFY(!QAccessible::isActive());
    TextWindow memo;
    memo.resize(200, 200);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    // As the main window does: Qt makes the window's accessible for it.
    memo.setAccessibleName(QStringLiteral("Textfenster"));
    bytesCounted = 0;
    for (int i = 0; i < 3; ++i) {
        memo.addLines(QStringList(100, QStringLiteral("Zeile")));
        memo.viewport()->repaint();
    }
    QCOMPARE(bytesCounted, 0L);
    QCOMPARE(memo.lineCount(), 300);
}

// A screen reader, once it listens, reads the text through the editor's own
// accessible, also from a window made before it started.
void TestTextWindow::screenReaderGetsTheEditorsText()
{
    TextWindow memo;
    memo.addLines({QStringLiteral("Grüße")});
    QAccessibleInterface *before = QAccessible::queryAccessibleInterface(&memo);
    QVERIFY(before);
    QCOMPARE(before->role(), QAccessible::EditableText);
    QAccessible::setActive(true);
    QAccessibleInterface *listening = QAccessible::queryAccessibleInterface(&memo);
    QVERIFY(listening && listening->textInterface());
    const QString text = listening->textInterface()->text(0, 5);
    QAccessible::setActive(false);
    QCOMPARE(text, QStringLiteral("Grüße"));
}

// Emptying a big window must not hand its whole text to screen readers that
// are not there; the editor's notices of later changes stay on.
void TestTextWindow::clearingConvertsNothingWithoutScreenReader()
{
    QVERIFY(!QAccessible::isActive());
    TextWindow memo;
    memo.addLines(QStringList(100, QStringLiteral("Zeile")));
    int deletions = 0;
    connect(&memo, &Sci::SCN_MODIFIED, this,
            [&](int, int type, const char *, int, int, int, int, int, int, int) {
                deletions += (type & Sci::SC_MOD_DELETETEXT) != 0;
            });
    memo.clear();
    QVERIFY(memo.text().isEmpty());
    QCOMPARE(deletions, 0);
    memo.setText(QStringLiteral("eins"));
    memo.SendScintilla(Sci::SCI_DOCUMENTEND);
    memo.SendScintilla(Sci::SCI_DELETEBACK);
    QCOMPARE(memo.text(), QStringLiteral("ein"));
    QCOMPARE(deletions, 1);
}

// While a run paces the window, the last lines are painted once it ends,
// with the caret at the end and the view on them.
void TestTextWindow::pacedAdditionsArePaintedAtTheEnd()
{
    TextWindow memo;
    memo.resize(200, 200);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.setPaced(true);
    for (int i = 0; i < 10; ++i)
        memo.addLines(QStringList(100, QStringLiteral("Zeile %1").arg(i)));
    memo.setPaced(false);
    QVERIFY(memo.firstVisibleLine() > 900);
    QCOMPARE(memo.SendScintilla(Sci::SCI_GETCURRENTPOS), memo.SendScintilla(Sci::SCI_GETLENGTH));
    QVERIFY(memo.updatesEnabled());
    QVERIFY(memo.viewport()->updatesEnabled());
    QVERIFY(memo.verticalScrollBar()->updatesEnabled());
    // The bar kept up with the text and still moves the view.
    QScrollBar *bar = memo.verticalScrollBar();
    QCOMPARE(bar->value(), memo.firstVisibleLine());
    bar->setValue(0);
    QCOMPARE(memo.firstVisibleLine(), 0);
}

void TestTextWindow::lineCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("one line break") << "\n" << 1;
    QTest::newRow("a line without a break") << "a" << 1;
    QTest::newRow("a line with its break") << "a\n" << 1;
    QTest::newRow("two lines without a final break") << "a\nb" << 2;
    QTest::newRow("two lines with their breaks") << "a\nb\n" << 2;
    // The line feed shows as a line end, the carriage return with the next
    // line's break as one more.
    QTest::newRow("a one-line contents line and its separator") << "X\n\r\n-----\n" << 3;
}

void TestTextWindow::lineCount()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    TextWindow memo;
    memo.setText(text);
    QCOMPARE(memo.lineCount(), lines);
}

void TestTextWindow::selectionLength_data()
{
    // Positions are the window's own, in UTF-8 bytes.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("length");
    QTest::newRow("nothing") << "abc" << 1 << 1 << 0;
    QTest::newRow("a line break counts two") << "ab\ncd" << 2 << 3 << 2;
    QTest::newRow("umlauts count one each") << "Grüße" << 0 << 7 << 5;
    QTest::newRow("outside the BMP counts two") << "\U0001F3B5" << 0 << 4 << 2;
    QTest::newRow("a carriage return counts one") << "X\n\r\n" << 2 << 3 << 1;
    QTest::newRow("a one-line contents line's end") << "X\n\r\n-" << 1 << 4 << 5;
}

void TestTextWindow::selectionLength()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, length);
    TextWindow memo;
    memo.setText(text);
    select(memo, start, end);
    QCOMPARE(memo.selectionLength(), length);
}

void TestTextWindow::copyIsPlainTextAsHeld()
{
    TextWindow memo;
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.addLines({QStringLiteral("X\n\r"), QStringLiteral("-----")});
    memo.selectAll();
    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("X\n\r\n-----\n"));
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{"text/plain"});
}

void TestTextWindow::selectAllAsTheEditorsOwn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("before");
    QTest::newRow("nothing selected before") << "eins\nzwei\n"
                                             << "";
    QTest::newRow("a part selected before") << QString::fromUtf8("Größe\nÄrger\n") << "part";
    QTest::newRow("a rectangle selected before") << "abc\ndef\nghi\n"
                                                 << "rectangle";
    QTest::newRow("an empty window") << ""
                                     << "";
}

// The window selects all its own way (for speed); what follows must not tell
// it from the editor's own select-all.
void TestTextWindow::selectAllAsTheEditorsOwn()
{
    QFETCH(QString, text);
    QFETCH(QString, before);
    struct Seen
    {
        long caret, anchor, mode, ranges;
        bool hasSelected;
        QString selected;
        QVariant lastCopyAvailable;
        QString afterTyping;
    };
    const auto selectAllIn = [&](QsciScintilla &memo) {
        memo.setText(text);
        if (before == QLatin1String("part")) {
            memo.SendScintilla(Sci::SCI_SETSEL, 1, 4);
        } else if (before == QLatin1String("rectangle")) {
            memo.SendScintilla(Sci::SCI_SETRECTANGULARSELECTIONANCHOR, 1UL);
            memo.SendScintilla(Sci::SCI_SETRECTANGULARSELECTIONCARET, 10UL);
        }
        QSignalSpy copyAvailable(&memo, &QsciScintilla::copyAvailable);
        QSignalSpy selectionChanged(&memo, &QsciScintilla::selectionChanged);
        memo.selectAll();
        Seen seen{memo.SendScintilla(Sci::SCI_GETCURRENTPOS),
                  memo.SendScintilla(Sci::SCI_GETANCHOR),
                  memo.SendScintilla(Sci::SCI_GETSELECTIONMODE),
                  memo.SendScintilla(Sci::SCI_GETSELECTIONS),
                  memo.hasSelectedText(),
                  memo.selectedText(),
                  copyAvailable.isEmpty() ? QVariant() : copyAvailable.last().at(0),
                  {}};
        if (selectionChanged.isEmpty())
            seen.lastCopyAvailable = QStringLiteral("no selectionChanged");
        QTest::keyClicks(&memo, QStringLiteral("x"));
        seen.afterTyping = memo.text();
        return seen;
    };
    TextWindow ours;
    QsciScintilla editors;
    const Seen got = selectAllIn(ours);
    const Seen expected = selectAllIn(editors);
    QCOMPARE(got.caret, expected.caret);
    QCOMPARE(got.anchor, expected.anchor);
    QCOMPARE(got.mode, expected.mode);
    QCOMPARE(got.ranges, expected.ranges);
    QCOMPARE(got.hasSelected, expected.hasSelected);
    QCOMPARE(got.selected, expected.selected);
    QCOMPARE(got.lastCopyAvailable, expected.lastCopyAvailable);
    QCOMPARE(got.afterTyping, expected.afterTyping);
}

void TestTextWindow::fontColourUnderlineStrikeOut()
{
    const auto strikeOutAt = [](const TextWindow &memo, long position) {
        return memo.SendScintilla(Sci::SCI_INDICATORVALUEAT, Sci::INDIC_CONTAINER, position);
    };
    TextWindow memo;
    memo.addLines({QStringLiteral("vorher")});
    QFont font(QStringLiteral("DejaVu Sans"), 14);
    font.setUnderline(true);
    font.setStrikeOut(true);
    font.setItalic(true);
    font.setBold(true);
    const QColor red(200, 0, 0);

    memo.setTextFont(font, red);
    memo.addLines({QStringLiteral("nachher")});

    QCOMPARE(memo.textFont(), font);
    QCOMPARE(memo.textColour(), red);
    // Style 0 is the text's.
    QVERIFY(memo.SendScintilla(Sci::SCI_STYLEGETUNDERLINE, 0));
    QVERIFY(memo.SendScintilla(Sci::SCI_STYLEGETITALIC, 0));
    QVERIFY(memo.SendScintilla(Sci::SCI_STYLEGETBOLD, 0));
    QCOMPARE(memo.SendScintilla(Sci::SCI_STYLEGETSIZE, 0), 14);
    QCOMPARE(memo.SendScintilla(Sci::SCI_STYLEGETFORE, 0), long(200));
    const long length = memo.SendScintilla(Sci::SCI_GETLENGTH);
    for (long position : {0L, 3L, length - 2})
        QCOMPARE(strikeOutAt(memo, position), 1);

    memo.setTextFont(QFont(QStringLiteral("DejaVu Sans"), 10), Qt::black);
    QVERIFY(!memo.SendScintilla(Sci::SCI_STYLEGETUNDERLINE, 0));
    QVERIFY(!memo.SendScintilla(Sci::SCI_STYLEGETITALIC, 0));
    for (long position : {0L, 3L, length - 2})
        QCOMPARE(strikeOutAt(memo, position), 0);
    memo.addLines({QStringLiteral("danach")});
    QCOMPARE(strikeOutAt(memo, length + 1), 0);
}

void TestTextWindow::pixelFontKeepsItsSize()
{
    TextWindow memo;
    memo.setText(QStringLiteral("Zeile"));
    for (int pixels : {11, 16, 24}) {
        const QFont font = pixelFont(pixels);
        memo.setTextFont(font, Qt::black);
        const QFontMetrics metrics(font, &memo);
        const long lineHeight = memo.SendScintilla(Sci::SCI_TEXTHEIGHT, 0);
        QVERIFY2(qAbs(lineHeight - (metrics.ascent() + metrics.descent())) <= 1,
                 qPrintable(QStringLiteral("%1 px: lines %2 px high").arg(pixels).arg(lineHeight)));
    }
}

void TestTextWindow::coloursPainted()
{
    TextWindow memo;
    memo.resize(200, 100);
    const QColor paper(168, 217, 170);
    const QColor text(200, 0, 0);
    memo.setPaper(paper);
    memo.setTextFont(pixelFont(24, true), text);
    memo.addLines({QStringLiteral("MMMMMMMM")});
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    const QImage shot = memo.viewport()->grab().toImage();
    // Below the last line there is only the window's background.
    QCOMPARE(shot.pixelColor(shot.width() - 5, shot.height() - 5), paper);
    int textPixels = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < shot.width(); ++x)
            textPixels += shot.pixelColor(x, y) == text;
    }
    QVERIFY(textPixels > 20);
}

void TestTextWindow::scrollBarsMarginsDrops()
{
    TextWindow memo;
    memo.resize(200, 100);
    memo.setText(QStringLiteral("kurz"));
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    // Both scroll bars also while the text fits.
    QVERIFY(memo.horizontalScrollBar()->isVisible());
    QVERIFY(memo.verticalScrollBar()->isVisible());
    // No margin: the text starts at the window's left edge.
    QVERIFY(memo.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, 0L) <= 2);
    // Dropped files go to the window around it.
    QVERIFY(!memo.acceptDrops());
    QVERIFY(!memo.viewport()->acceptDrops());
}

void TestTextWindow::tabMovesOn()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *memo = new TextWindow(&window);
    auto *next = new QLineEdit(&window);
    layout->addWidget(memo);
    layout->addWidget(next);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    QVERIFY(memo->text().isEmpty());
}

void TestTextWindow::contextMenuInGerman()
{
    TextWindow memo;
    memo.setText(QStringLiteral("Text"));
    memo.selectAll();
    std::unique_ptr<QMenu> menu(memo.createStandardContextMenu());
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts.append(action->text());
    }
    QCOMPARE(texts, (QStringList{"&Rückgängig", "Wieder&herstellen", "&Ausschneiden", "&Kopieren",
                                 "Ein&fügen", "Löschen", "Alle auswählen"}));
}

void TestTextWindow::everyLineBreakCharacterShowsAsQuestionMark()
{
    // Every code point after a letter of its own, in one line (setText would
    // end the text at U+0000).
    QString text;
    for (char32_t c = 0; c <= 0x10ffff; ++c) {
        if (c >= 0xd800 && c <= 0xdfff)
            continue;
        text += QLatin1Char('x');
        text += QString::fromUcs4(&c, 1);
    }
    TextWindow memo;
    memo.addLines({text});
    const QList<char32_t> breaks = lineBreakCharacters(memo);
    QVERIFY(breaks.contains(U'\n') && breaks.contains(U'\r'));
    for (char32_t c : breaks) {
        QCOMPARE(withoutControlCharacters(QString::fromUcs4(&c, 1)), QStringLiteral("?"));
    }
}

TALVEX_TEST_MAIN(TestTextWindow)
#include "tst_textwindow.moc"
