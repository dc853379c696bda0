/*
 * Checks the main form's output features: how the text window counts a selection's length, what
 * the clipboard button does, how the font dialog behaves, and when the formatting notice appears.
 * Each test function gets a freshly shown form from init, and cleanup destroys it, so no state
 * carries over. ScriptedDialogs records every message box shown and hands out the queued answers
 * in order. whenFontDialogShows registers a callback that drives the modal font dialog, so it is
 * set up before the click that opens the dialog. Checks on fonts and labels are made after that
 * click returns.
 */
#include "app/Unit1.h"
#include "output/FontDialog.h"
#include "platform/widgets/TextWindow.h"
#include "support/Form1Fixture.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace talvex;

using talvex::DialogAnswer;
using talvex::DialogButtons;
using talvex::DialogKind;

namespace {

// Compared exactly with the shown notice, so any change of wording in the form must be made here
// too.
const QString kNothingSelected = QStringLiteral("Sie haben kein Text markiert !");

// Positions in the window's own bytes; the texts here are ASCII.
void select(TextWindow *memo, long start, long end)
{
    // start becomes the anchor and end the caret; equal values leave an empty selection at that
    // position.
    memo->SendScintilla(QsciScintillaBase::SCI_SETSEL, start, end);
}

// Answers our font dialog as soon as it is up.
void whenFontDialogShows(std::function<void(talvex::FontDialog *)> answer)
{
    // Typed to talvex::FontDialog, so the callback can reach the font choice and the colour the
    // dialog shows.
    whenModalDialogShows<talvex::FontDialog>(std::move(answer));
}

} // namespace

// Each private slot is a Qt Test function; a slot ending in _data supplies the rows for the slot
// of the same name.
class TestForm1Output : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void selectionLength_data();
    void selectionLength();
    void clipboardCommand_data();
    void clipboardCommand();
    void clipboardKeepsTextWithoutClear();
    void fontAcceptedThenCancelled();
    void fontDialogKeys_data();
    void fontDialogKeys();
    void formatNoticeOnUserChangesOnly();

private:
    // Created in init and destroyed in cleanup, so every test function starts from a newly shown
    // form.
    std::unique_ptr<TForm1> m_form;
};

void TestForm1Output::init()
{
    m_form = shownForm1();
    QVERIFY(m_form);
    // A known value: a row that still expects "vorher" afterwards means nothing was copied.
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
}

void TestForm1Output::cleanup()
{
    m_form.reset();
}

void TestForm1Output::selectionLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("length");
    // Each line break counts two, as a CR LF would. For "across three lines", positions 1 to 7
    // cover "b\ncd\ne", which is 6 bytes with 2 breaks, so the length is 8. "\n\n\n" gives 3
    // breaks, so 6.
    QTest::newRow("nothing") << "abc" << 1 << 1 << 0;
    QTest::newRow("within a line") << "abc" << 0 << 3 << 3;
    QTest::newRow("one line break") << "ab\ncd" << 2 << 3 << 2;
    QTest::newRow("across three lines") << "ab\ncd\nef" << 1 << 7 << 8;
    QTest::newRow("empty lines") << "\n\n\n" << 0 << 3 << 6;
}

void TestForm1Output::selectionLength()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, length);
    m_form->Memo1->setText(text);
    select(m_form->Memo1, start, end);
    QCOMPARE(m_form->Memo1->selectionLength(), length);
}

void TestForm1Output::clipboardCommand_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<DialogAnswer>("answer");
    QTest::addColumn<bool>("noticeShown");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("cleared");

    // OK stands for the button, Enter and Escape alike; Cancel for the close box.
    QTest::newRow("empty window, OK")
        << "" << 0 << 0 << DialogAnswer::Ok << true << "vorher" << false;
    // A length of one triggers the notice just as zero does; with OK nothing is copied and the
    // window keeps its text.
    QTest::newRow("one character, OK")
        << "abc" << 0 << 1 << DialogAnswer::Ok << true << "vorher" << false;
    // Closing the notice lets the command go on: the one character is copied and the window is
    // cleared.
    QTest::newRow("one character, closed")
        << "abc" << 0 << 1 << DialogAnswer::Cancel << true << "a" << true;
    // An empty selection leaves the clipboard alone even though the window is still cleared.
    QTest::newRow("no selection, closed")
        << "abc" << 2 << 2 << DialogAnswer::Cancel << true << "vorher" << true;
    QTest::newRow("two characters") << "abc" << 1 << 3 << DialogAnswer::Ok << false << "bc" << true;
    // A lone "\n" counts as length 2 (see selectionLength), so no notice is shown and it is
    // copied.
    QTest::newRow("exactly one line break")
        << "ab\ncd" << 2 << 3 << DialogAnswer::Ok << false << "\n"
        << true;
    QTest::newRow("several lines")
        << "eins\nzwei\ndrei" << 2 << 12 << DialogAnswer::Ok << false << "ns\nzwei\ndr" << true;
}

void TestForm1Output::clipboardCommand()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(DialogAnswer, answer);
    QFETCH(bool, noticeShown);
    QFETCH(QString, clipboard);
    QFETCH(bool, cleared);
    ScriptedDialogs dialogs;
    dialogs.answers = {answer};
    TForm1 &f = *m_form;
    f.Memo1->setText(text);
    select(f.Memo1, start, end);
    // Puts a count in Label3 so the test can see whether it is cleared along with the window.
    f.showCount(QStringLiteral("17"));

    QTest::mouseClick(f.Button3, Qt::LeftButton);

    QCOMPARE(dialogs.shown.size(), noticeShown ? 1 : 0);
    if (noticeShown) {
        QCOMPARE(dialogs.shown[0].text, kNothingSelected);
        QCOMPARE(dialogs.shown[0].kind, DialogKind::Information);
        QCOMPARE(dialogs.shown[0].buttons, DialogButtons::Ok);
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    // Rows that expect clearing rely on CheckBox2's starting state, which
    // clipboardKeepsTextWithoutClear unticks to keep the text.
    QCOMPARE(f.Memo1->text(), cleared ? QString() : text);
    QCOMPARE(f.Label3->text(), cleared ? QString() : QStringLiteral("17"));
}

// With CheckBox2 unticked the copy leaves the text and the selection as they were. The 9 bytes
// with one break count as 10, so no notice is expected.
void TestForm1Output::clipboardKeepsTextWithoutClear()
{
    ScriptedDialogs dialogs;
    TForm1 &f = *m_form;
    f.CheckBox2->setChecked(false);
    f.Memo1->setText(QStringLiteral("eins\nzwei"));
    select(f.Memo1, 0, 9);
    f.Button3->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("eins\nzwei"));
    // Plain text only: nothing richer is offered to the program that pastes.
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{"text/plain"});
    QCOMPARE(f.Memo1->text(), QStringLiteral("eins\nzwei"));
    // The selection itself must survive the copy, not just the text.
    QCOMPARE(f.Memo1->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), 0);
    QCOMPARE(f.Memo1->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND), 9);
    QVERIFY(dialogs.shown.isEmpty());
}

// The first opening accepts new styles and red, and the window must take them. The second opening
// starts from those choices, then cancels other ones, and nothing may change.
void TestForm1Output::fontAcceptedThenCancelled()
{
    TForm1 &f = *m_form;
    const QColor red(200, 0, 0);
    QFont startFont;
    QFont chosen;
    bool choiceVisible = false;
    whenFontDialogShows([&](talvex::FontDialog *dialog) {
        startFont = dialog->fontChoice()->currentFont();
        choiceVisible = dialog->fontChoice()->isVisible();
        QFont font(QStringLiteral("DejaVu Sans"), 14);
        font.setUnderline(true);
        font.setStrikeOut(true);
        font.setItalic(true);
        dialog->fontChoice()->setCurrentFont(font);
        // Read back from the font choice rather than taken from `font`, so the family check uses
        // whatever family the choice settled on instead of the requested name.
        chosen = dialog->fontChoice()->currentFont();
        dialog->showColour(red);
        dialog->accept();
    });
    f.Button7->click();
    QVERIFY(choiceVisible);
    // The dialog starts from the text window's font.
    QCOMPARE(startFont.underline(), false);
    // Resolved pixel sizes are compared, so a font given in points and one given in pixels still
    // match.
    QCOMPARE(QFontInfo(startFont).pixelSize(), QFontInfo(f.font()).pixelSize());
    QVERIFY(chosen.underline() && chosen.strikeOut() && chosen.italic());
    const QFont memoFont = f.Memo1->textFont();
    QCOMPARE(memoFont.families(), chosen.families());
    QCOMPARE(memoFont.pointSize(), 14);
    QVERIFY(memoFont.underline());
    QVERIFY(memoFont.strikeOut());
    QVERIFY(memoFont.italic());
    QCOMPARE(f.Memo1->textColour(), red);

    QFont reopened;
    QColor reopenedColour;
    whenFontDialogShows([&](talvex::FontDialog *dialog) {
        reopened = dialog->fontChoice()->currentFont();
        reopenedColour = dialog->shownColour();
        QFont font(QStringLiteral("Liberation Serif"), 20);
        dialog->fontChoice()->setCurrentFont(font);
        dialog->showColour(Qt::blue);
        dialog->reject();
    });
    f.Button7->click();
    QVERIFY(reopened.underline());
    QCOMPARE(reopenedColour, red);
    QCOMPARE(f.Memo1->textFont(), memoFont);
    QCOMPARE(f.Memo1->textColour(), red);
    // The dialog keeps the last accepted font, not the one chosen before the cancel.
    QCOMPARE(f.FontDialog1->font(), memoFont);
}

void TestForm1Output::fontDialogKeys_data()
{
    // Rows give the key, whether it goes to the editable size field rather than the focused list,
    // and whether the dialog should end accepted.
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("inSizeField");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Enter in the size field accepts") << int(Qt::Key_Return) << true << true;
    QTest::newRow("Escape in a list cancels") << int(Qt::Key_Escape) << false << false;
    QTest::newRow("Escape in the size field cancels") << int(Qt::Key_Escape) << true << false;
}

void TestForm1Output::fontDialogKeys()
{
    QFETCH(int, key);
    QFETCH(bool, inSizeField);
    QFETCH(bool, accepted);
    TForm1 &f = *m_form;
    const QFont before = f.Memo1->textFont();
    QFont chosen;
    bool leftOpen = false;
    whenFontDialogShows([&](talvex::FontDialog *dialog) {
        // Whatever happens here, the dialog must not stay open: the test waits in it.
        const auto closeIfOpen = qScopeGuard([&] {
            // Records whether the key left the dialog open, and rejects it if so, so the click in
            // the test can return.
            leftOpen = dialog->isVisible();
            if (leftOpen)
                dialog->reject();
        });
        dialog->fontChoice()->setCurrentFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        chosen = dialog->fontChoice()->currentFont();
        // Pressed where the user chooses: in the font choice's own lists or
        // in its one field that takes typing, the size. The dialog's focus
        // arrives with its activation, which a busy machine delays.
        QVERIFY(QTest::qWaitFor([&] { return dialog->fontChoice()->focusWidget() != nullptr; }));
        QWidget *target = dialog->fontChoice()->focusWidget();
        if (inSizeField) {
            // The size field is the last editable QLineEdit among the font choice's children; if
            // there is none, the target stays the focused widget.
            for (QLineEdit *field : dialog->fontChoice()->findChildren<QLineEdit *>()) {
                if (!field->isReadOnly())
                    target = field;
            }
            target->setFocus();
        }
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(key));
    });
    f.Button7->click();
    // The key alone must have closed the dialog.
    QVERIFY(!leftOpen);
    QCOMPARE(f.Memo1->textFont(), accepted ? chosen : before);

    // A reopened dialog must show its font choice again after a key closed it.
    bool choiceShown = false;
    whenFontDialogShows([&](talvex::FontDialog *dialog) {
        choiceShown = dialog->fontChoice()->isVisible();
        dialog->reject();
    });
    f.Button7->click();
    QVERIFY(choiceShown);
}

void TestForm1Output::formatNoticeOnUserChangesOnly()
{
    const QString notice =
        QString::fromUtf8("Sie haben die Textformatierung ge\xc3\xa4ndert !\r\n\r\n"
                          "Die Auswahl ist ab jetzt g\xc3\xbcltig.\r\n\r\n"
                          "Wenn Sie schon Daten eingelesen haben\r\n"
                          "und Sie diese auch \xc3\xa4ndern wollen, m\xc3\xbcssen\r\n"
                          "Sie das Datenfenster  l\xc3\xb6schen  DEL> und\r\n"
                          "die Daten neu einlesen.");
    ScriptedDialogs dialogs;
    TForm1 &f = *m_form;
    // Building the window ticks the box without a notice; so does code.
    f.CheckBox1->setChecked(false);
    // Both calls come from code, so neither may bring up the notice.
    f.CheckBox1->setChecked(true);
    QVERIFY(dialogs.shown.isEmpty());

    // Clicks at (6, 6), near the top left where the box's indicator is drawn, instead of at the
    // widget's centre.
    QTest::mouseClick(f.CheckBox1, Qt::LeftButton, {}, QPoint(6, 6));
    QVERIFY(!f.CheckBox1->isChecked());
    f.CheckBox1->setFocus();
    QTest::keyClick(f.CheckBox1, Qt::Key_Space);
    QVERIFY(f.CheckBox1->isChecked());

    // Exactly one notice each for the mouse change and the Space change.
    QCOMPARE(dialogs.shown.size(), 2);
    for (const ScriptedDialogs::Shown &shown : dialogs.shown) {
        QCOMPARE(shown.text, notice);
        QCOMPARE(shown.kind, DialogKind::Information);
        QCOMPARE(shown.buttons, DialogButtons::Ok);
    }
}

TALVEX_TEST_MAIN(TestForm1Output)

#include "tst_form1output.moc"
