/*
 * Exercises the main form's export button (Button4) against a scripted Word backend registered for
 * "word.application". Each slot checks the backend's journal of member accesses, the dialogs
 * shown, the clipboard and the form's widgets. The helpers in the anonymous namespace build
 * expected journal pieces. accesses() expands a whole member path into one entry per object
 * reached on the way. sessionStart, plainWindowSetUp, headerSteps and pasteSteps, concatenated in
 * that order, give the full sequence of a first export. init registers the backend before building
 * the form and seeds the clipboard; cleanup clears the global WordApp and WordSessionOpen so no
 * session leaks into the next slot.
 */
#include "app/Unit1.h"
#include "automation/Session.h"
#include "output/WordExport.h"
#include "platform/widgets/TextWindow.h"
#include "support/Form1Fixture.h"
#include "support/MemberPath.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedWord.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace talvex;

using talvex::DialogAnswer;
using talvex::DialogKind;
using talvex::automation::ScriptedWord;

namespace {

// The dialog texts are compared whole, including their \r\n breaks and trailing spaces, so any
// change to the export's wording must be mirrored here.
const QString kCannotOpen = QStringLiteral(
    "-- Kann WinWord nicht öffnen --\r\n haben Sie WinWord installiert ? \r\n benutzen Sie die "
    ">Zwischenablage> ");
const QString kWordGone =
    QStringLiteral("Word wurde vermutlich beendet.\r\n\r\nDie Funktion wird abgebrochen.\r\nWen "
                   "Sie wiederholen wird ein\r\nneues Word-Dokument geöffnet.\r\n\r\n");
const QString kWordQuitAtClose =
    QStringLiteral("Hallo\r\n\r\nSie haben möglicherweise Word \r\nschon beendet !");
// Put on the clipboard before each slot, so a check can tell whether the export copied its text
// over it, and what a paste with nothing selected takes.
const QString kClipboardBefore = QStringLiteral("vorher in der Zwischenablage");

// Journal entries for the accesses written as whole member paths: every
// object on the way is reached afresh from the application object, so
// "call Selection.EndKey(6)" stands for "get Selection" and the call.
QStringList accesses(const QStringList &paths)
{
    QStringList entries;
    for (const QString &path : paths) {
        // The text before the first blank is the access kind; with no blank, indexOf gives -1 and
        // the whole string is taken as the path.
        const int blank = path.indexOf(QLatin1Char(' '));
        const QStringList parts = memberPathParts(path.mid(blank + 1));
        // Each proper prefix becomes one entry and the full path comes last: "put
        // ActiveWindow.ActivePane.View.SeekView = 9" yields get ActiveWindow, get
        // ActiveWindow.ActivePane, get ActiveWindow.ActivePane.View, then the put itself.
        for (int i = 1; i < parts.size(); ++i) {
            const QString prefix = parts.mid(0, i).join(QLatin1Char('.'));
            // A prefix ending in an argument list is itself a call: for "call
            // ActiveWindow.Panes(2).Close()" the entries run get ActiveWindow, call
            // ActiveWindow.Panes(2), then the full call.
            entries << (prefix.endsWith(QLatin1Char(')')) ? QStringLiteral("call ")
                                                          : QStringLiteral("get ")) +
                           prefix;
        }
        entries << path;
    }
    return entries;
}

QString today()
{
    // Formats the date as the export writes it into the header, in the system locale's short
    // format, so the expected TypeText argument matches character for character.
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

QStringList headerSteps()
{
    // The header sequence in the exact order the journal must show it; comparing whole lists fails
    // on any reordering or extra access.
    return accesses({
        QStringLiteral("put ActiveWindow.ActivePane.View.SeekView = 9"),
        QStringLiteral("call Selection.TypeText(Text:=\" Systemdatum = %1\")").arg(today()),
        QStringLiteral("call Selection.TypeText(Text:=\"   Talvex \")"),
        QStringLiteral("put ActiveWindow.ActivePane.View.SeekView = 0"),
        QStringLiteral("put Selection.Font.Size = 10"),
        QStringLiteral("call Selection.MoveDown()"),
    });
}

QStringList sessionStart()
{
    // Creation is journalled as one entry with no member path, so it is not expanded;
    // Documents.Add belongs to the application itself and gains no prefix entries.
    return QStringList{QStringLiteral("create word.application")} +
           accesses({QStringLiteral("call Documents.Add()")});
}

// A print-layout window that is not split.
QStringList plainWindowSetUp()
{
    // View.Type is read twice and never set, the same sequence the "print view" row of
    // windowSetUp_data expects.
    return accesses({QStringLiteral("get ActiveWindow.View.SplitSpecial"),
                     QStringLiteral("get ActiveWindow.ActivePane.View.Type"),
                     QStringLiteral("get ActiveWindow.ActivePane.View.Type")});
}

QStringList pasteSteps()
{
    // The probe "get Visible" is a direct application member and comes before the paste; its
    // failure is what the "probe" row of failures_data turns into kWordGone and a closed session.
    return QStringList{QStringLiteral("get Visible")} +
           accesses({QStringLiteral("call Selection.EndKey(6)"),
                     QStringLiteral("call Selection.MoveDown()"),
                     QStringLiteral("call Selection.paste()"),
                     QStringLiteral("call Selection.EndKey(6)"),
                     QStringLiteral("call Selection.TypeParagraph()")});
}

} // namespace

// Each slot gets a fresh backend, form and dialog script from init and loses them in cleanup, so
// slots share no Word session.
class TestWordExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstExportStartsSessionSecondAppends();
    void windowSetUp_data();
    void windowSetUp();
    void failures_data();
    void failures();
    void failedDocumentSkipsStartNextTime();
    void quitBetweenExportsStartsNewDocumentAfterError();
    void nothingSelected_data();
    void nothingSelected();
    void textWindowKeptWhenNotClearing();
    void longPasteOutlastsTheCallBound();
    void showHideActsOnActualVisibility();
    void closeTimeStep_data();
    void closeTimeStep();

private:
    void exportText(const QString &text);
    void clickExport();

    // Registered as the "word.application" backend. Its journal records every access in order, and
    // failAt, quit, pasteTakes and the visibility setters script how it answers.
    std::unique_ptr<ScriptedWord> m_word;
    std::unique_ptr<TForm1> m_form;
    // Collects every dialog the form shows in shown and replies from answers; a successful export
    // must leave shown empty.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestWordExport::init()
{
    // The backend is registered before the form is built, so anything the form does through
    // automation already reaches the scripted one.
    m_word = std::make_unique<ScriptedWord>();
    talvex::automation::setBackendForTesting(QStringLiteral("word.application"), m_word.get());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_form = shownForm1();
    QVERIFY(m_form);
    QGuiApplication::clipboard()->setText(kClipboardBefore);
}

void TestWordExport::cleanup()
{
    // Order matters. The form goes first while the backend is still registered. The global handle
    // and session flag are then cleared, so the next slot starts without a session. The backend is
    // unregistered before the object it points at is destroyed.
    m_form.reset();
    m_dialogs.reset();
    WordApp = {};
    WordSessionOpen = 0;
    talvex::automation::setBackendForTesting(QStringLiteral("word.application"), nullptr);
    m_word.reset();
}

void TestWordExport::clickExport()
{
    // A click, so that an escaping error reaches the application's error report.
    QTest::mouseClick(m_form->Button4, Qt::LeftButton);
}

void TestWordExport::exportText(const QString &text)
{
    // selectAll gives the export a selection; nothingSelected sets text without it to reach the
    // "kein Text markiert" notice.
    m_form->Memo1->setText(text);
    m_form->Memo1->selectAll();
    clickExport();
}

void TestWordExport::firstExportStartsSessionSecondAppends()
{
    TForm1 &f = *m_form;
    f.Label3->setText(QStringLiteral("2 Namen"));
    exportText(QStringLiteral("Erste Zeile\nZweite Zeile"));

    // A first export runs the whole sequence: start, window set-up, header, then the paste.
    QCOMPARE(m_word->journal(), sessionStart() + plainWindowSetUp() + headerSteps() + pasteSteps());
    QCOMPARE(m_word->pastedTexts(), QStringList{QStringLiteral("Erste Zeile\nZweite Zeile")});
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Erste Zeile\nZweite Zeile"));
    QCOMPARE(WordSessionOpen, 1);
    QVERIFY(f.Button5->isVisible());
    QCOMPARE(f.Button5->text(), QStringLiteral("Zeig Word "));
    // With CheckBox2 as the form starts, a successful export clears the text window and the count
    // label; textWindowKeptWhenNotClearing covers the other state.
    QVERIFY(f.Memo1->text().isEmpty());
    QVERIFY(f.Label3->text().isEmpty());
    QVERIFY(m_dialogs->shown.isEmpty());
    // Started through automation the word processor stays as it began.
    QVERIFY(!m_word->visible());

    // The second export finds WordSessionOpen set and only probes and pastes: no new application,
    // document or header.
    m_word->clearJournal();
    exportText(QStringLiteral("Noch ein Text"));
    QCOMPARE(m_word->journal(), pasteSteps());
    QCOMPARE(m_word->pastedTexts().last(), QStringLiteral("Noch ein Text"));
    QCOMPARE(m_word->applicationsCreated(), 1);
    QVERIFY(m_dialogs->shown.isEmpty());
}

void TestWordExport::windowSetUp_data()
{
    // split and viewType are what the backend reports for ActiveWindow.View.SplitSpecial and
    // ActiveWindow.ActivePane.View.Type; setUp is the journal expected between starting the
    // session and writing the header.
    QTest::addColumn<int>("split");
    QTest::addColumn<int>("viewType");
    QTest::addColumn<QStringList>("setUp");

    const QString split = QStringLiteral("get ActiveWindow.View.SplitSpecial");
    const QString type = QStringLiteral("get ActiveWindow.ActivePane.View.Type");
    const QString toPrint = QStringLiteral("put ActiveWindow.ActivePane.View.Type = 3");
    const QString closePane = QStringLiteral("call ActiveWindow.Panes(2).Close()");
    // The "normal view" value is read once and then set; outline is read twice, then set; print
    // and web are read twice and never set; a split window has pane 2 closed before the type is
    // read.
    QTest::newRow("normal view") << 0 << 1 << accesses({split, type, toPrint});
    QTest::newRow("outline view") << 0 << 2 << accesses({split, type, type, toPrint});
    QTest::newRow("print view") << 0 << 3 << accesses({split, type, type});
    QTest::newRow("web view") << 0 << 6 << accesses({split, type, type});
    QTest::newRow("split window") << 3 << 3 << accesses({split, closePane, type, type});
}

void TestWordExport::windowSetUp()
{
    QFETCH(int, split);
    QFETCH(int, viewType);
    QFETCH(QStringList, setUp);
    m_word->setSplitSpecial(split);
    m_word->setViewType(viewType);
    exportText(QStringLiteral("Text"));
    // Only the set-up part varies between rows.
    QCOMPARE(m_word->journal(), sessionStart() + setUp + headerSteps() + pasteSteps());
    QVERIFY(m_dialogs->shown.isEmpty());
}

void TestWordExport::failures_data()
{
    // failingEntry names the journal entry the backend fails at, dialogKind and dialogText the
    // single dialog expected, sessionAfter the WordSessionOpen left behind, and copied whether the
    // text reached the clipboard first.
    QTest::addColumn<QString>("failingEntry");
    QTest::addColumn<int>("dialogKind");
    QTest::addColumn<QString>("dialogText");
    QTest::addColumn<int>("sessionAfter");
    QTest::addColumn<bool>("copied");

    const int plain = int(DialogKind::Plain);
    const int report = int(DialogKind::Stop);
    const QString failure = QStringLiteral("Der Befehl ist gescheitert");
    const QString reported = failure + QLatin1Char('.');
    // Failing to create the application or the document gives the plain kCannotOpen notice; only a
    // failed creation leaves the session closed, while a failed document still counts as open.
    QTest::newRow("creation") << QStringLiteral("create word.application") << plain << kCannotOpen
                              << 0 << false;
    QTest::newRow("new document") << QStringLiteral("call Documents.Add()") << plain << kCannotOpen
                                  << 1 << false;
    // Failures inside the document surface as the Stop report, carrying the backend's message with
    // a period added.
    QTest::newRow("split test") << QStringLiteral("get ActiveWindow.View.SplitSpecial") << report
                                << reported << 1 << false;
    QTest::newRow("view type") << QStringLiteral("get ActiveWindow.ActivePane.View.Type") << report
                               << reported << 1 << false;
    QTest::newRow("into header") << QStringLiteral("put ActiveWindow.ActivePane.View.SeekView = 9")
                                 << report << reported << 1 << false;
    QTest::newRow("header date")
        << QStringLiteral("call Selection.TypeText(Text:=\" Systemdatum = %1\")").arg(today())
        << report << reported << 1 << false;
    QTest::newRow("font size") << QStringLiteral("put Selection.Font.Size = 10") << report
                               << reported << 1 << false;
    // A failed probe is taken as Word being gone: the Error dialog kWordGone, and the session is
    // reset to 0.
    QTest::newRow("probe") << QStringLiteral("get Visible") << int(DialogKind::Error) << kWordGone
                           << 0 << false;
    // Only rows after the probe see the text copied, so the copy happens between the probe and the
    // first paste-phase call.
    QTest::newRow("to the end") << QStringLiteral("call Selection.EndKey(6)") << report << reported
                                << 1 << true;
    QTest::newRow("paste") << QStringLiteral("call Selection.paste()") << report << reported << 1
                           << true;
    QTest::newRow("new paragraph")
        << QStringLiteral("call Selection.TypeParagraph()") << report << reported << 1 << true;
}

void TestWordExport::failures()
{
    QFETCH(QString, failingEntry);
    QFETCH(int, dialogKind);
    QFETCH(QString, dialogText);
    QFETCH(int, sessionAfter);
    QFETCH(bool, copied);
    const QString failure = QStringLiteral("Der Befehl ist gescheitert");
    // Creation has no member path to fail at, so it is scripted on its own.
    if (failingEntry.startsWith(QLatin1String("create")))
        m_word->failCreation(failure);
    else
        m_word->failAt(failingEntry, failure);

    TForm1 &f = *m_form;
    f.Label3->setText(QStringLiteral("1 Namen"));
    exportText(QStringLiteral("Ein Text"));

    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(int(m_dialogs->shown.first().kind), dialogKind);
    QCOMPARE(m_dialogs->shown.first().text, dialogText);
    QCOMPARE(WordSessionOpen, sessionAfter);
    // The command ends at the failing step.
    QVERIFY(m_word->journal().last().endsWith(failingEntry.mid(failingEntry.indexOf(' ') + 1)));
    // The clipboard holds the exported text only in rows marked copied; otherwise the value seeded
    // in init remains.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             copied ? QStringLiteral("Ein Text") : kClipboardBefore);
    // On any failure the show/hide button stays hidden, and the text window and count label are
    // kept for another try.
    QVERIFY(f.Button5->isHidden());
    QCOMPARE(f.Memo1->text(), QStringLiteral("Ein Text"));
    QCOMPARE(f.Label3->text(), QStringLiteral("1 Namen"));
}

void TestWordExport::failedDocumentSkipsStartNextTime()
{
    // Documents.Add fails but WordSessionOpen is already 1, so the next export skips starting
    // altogether.
    m_word->failAt(QStringLiteral("call Documents.Add()"), QStringLiteral("Kein Dokument"));
    exportText(QStringLiteral("Erster"));
    QCOMPARE(WordSessionOpen, 1);
    m_word->clearJournal();
    m_dialogs->shown.clear();
    exportText(QStringLiteral("Zweiter"));
    // No new document and no header: straight to the probe and the paste,
    // which finds no document and ends in the error report.
    QCOMPARE(m_word->journal(),
             (QStringList{QStringLiteral("get Visible"), QStringLiteral("get Selection")}));
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown.first().kind, DialogKind::Stop);
    QCOMPARE(WordSessionOpen, 1);
}

void TestWordExport::quitBetweenExportsStartsNewDocumentAfterError()
{
    TForm1 &f = *m_form;
    exportText(QStringLiteral("Eins"));
    // The application stops answering after a successful first export, so the next probe fails.
    m_word->quit();
    m_word->clearJournal();

    exportText(QStringLiteral("Zwei"));
    // Only the probe ran, and nothing was copied: the clipboard still holds the first text.
    QCOMPARE(m_word->journal(), QStringList{QStringLiteral("get Visible")});
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown.first().kind, DialogKind::Error);
    QCOMPARE(m_dialogs->shown.first().text, kWordGone);
    QCOMPARE(WordSessionOpen, 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Eins"));
    QCOMPARE(f.Memo1->text(), QStringLiteral("Zwei"));

    // The text window kept "Zwei" and its selection, so a plain click exports it again; with the
    // session reset, a second application is created.
    m_word->clearJournal();
    clickExport();
    QCOMPARE(m_word->journal(), sessionStart() + plainWindowSetUp() + headerSteps() + pasteSteps());
    QCOMPARE(m_word->applicationsCreated(), 2);
    QCOMPARE(m_word->pastedTexts().last(), QStringLiteral("Zwei"));
    QCOMPARE(WordSessionOpen, 1);
}

void TestWordExport::nothingSelected_data()
{
    // noticeAnswer is queued as the reply to the "nothing marked" notice; goesOn says whether the
    // export continues after it.
    QTest::addColumn<DialogAnswer>("noticeAnswer");
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("notice confirmed") << DialogAnswer::Ok << false;
    QTest::newRow("notice closed by its close box") << DialogAnswer::Cancel << true;
}

void TestWordExport::nothingSelected()
{
    QFETCH(DialogAnswer, noticeAnswer);
    QFETCH(bool, goesOn);
    TForm1 &f = *m_form;
    f.Memo1->setText(QStringLiteral("Nichts markiert"));
    // Without selectAll the export finds nothing marked and shows the notice first.
    m_dialogs->answers = {noticeAnswer};
    clickExport();

    QCOMPARE(m_dialogs->shown.first().text, QStringLiteral("Sie haben kein Text markiert !"));
    QCOMPARE(WordSessionOpen, goesOn ? 1 : 0);
    if (goesOn) {
        // Whatever the clipboard held is what gets pasted.
        QCOMPARE(m_word->pastedTexts(), QStringList{kClipboardBefore});
    } else {
        // Confirming the notice ends the command before any automation access.
        QVERIFY(m_word->journal().isEmpty());
        QCOMPARE(f.Memo1->text(), QStringLiteral("Nichts markiert"));
    }
}

void TestWordExport::textWindowKeptWhenNotClearing()
{
    TForm1 &f = *m_form;
    // Unchecked, CheckBox2 makes a successful export leave the text window and the count label as
    // they were.
    f.CheckBox2->setChecked(false);
    f.Label3->setText(QStringLiteral("1 Namen"));
    exportText(QStringLiteral("Bleibt stehen"));
    QCOMPARE(m_word->pastedTexts(), QStringList{QStringLiteral("Bleibt stehen")});
    QCOMPARE(f.Memo1->text(), QStringLiteral("Bleibt stehen"));
    QCOMPARE(f.Label3->text(), QStringLiteral("1 Namen"));
}

namespace {

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    // Paint events seen since the filter was installed.
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the paint on to the widget, so counting never suppresses drawing.
        return false;
    }
};

} // namespace

// A paste that takes longer than a call may, while the word processor tells
// that it gets on: it completes, and meanwhile the window paints, shows the
// export button pressed, keeps its cursor and leaves the count display alone.
void TestWordExport::longPasteOutlastsTheCallBound()
{
    TForm1 &f = *m_form;
    // Shortened deadlines for this slot; the scope guard restores the usual ones even when a check
    // returns early.
    talvex::automation::setDeadlinesForTesting(5000, 200);
    const auto restore =
        qScopeGuard([] { talvex::automation::setDeadlinesForTesting(90000, 30000); });
    // Scripts the paste to run long enough to exceed the shortened call bound.
    m_word->pasteTakes(8, 100);
    // Kept, so that the text window and the count display read the same after.
    f.CheckBox2->setChecked(false);
    f.Label3->setText(QStringLiteral("7 Namen"));

    PaintCounter counter;
    f.installEventFilter(&counter);
    bool sawPressed = false;
    bool sawOtherCursor = false;
    QStringList countTexts;
    QTimer sampler;
    // Fires only while the export lets the event loop run. It records state only once the paste
    // call is in the journal, and requests a repaint each time so paint events can be counted.
    connect(&sampler, &QTimer::timeout, this, [&] {
        if (!m_word->journal().contains(QStringLiteral("call Selection.paste()")))
            return;
        sawPressed = sawPressed || f.Button4->isDown();
        sawOtherCursor = sawOtherCursor || QGuiApplication::overrideCursor();
        countTexts << f.Label3->text();
        f.update();
    });
    // An interval of 0 fires on every pass of the event loop.
    sampler.start(0);
    exportText(QStringLiteral("Lange Liste"));
    sampler.stop();
    f.removeEventFilter(&counter);

    QVERIFY(m_dialogs->shown.isEmpty());
    // Despite the shortened deadline, the full sequence completes with no dialog.
    QCOMPARE(m_word->journal(), sessionStart() + plainWindowSetUp() + headerSteps() + pasteSteps());
    QCOMPARE(m_word->pastedTexts(), QStringList{QStringLiteral("Lange Liste")});
    QVERIFY(sawPressed);
    QVERIFY(!sawOtherCursor);
    QVERIFY(counter.paints > 0);
    QVERIFY(!countTexts.isEmpty());
    // Every sample shows the count label untouched during the paste.
    for (const QString &text : countTexts)
        QCOMPARE(text, QStringLiteral("7 Namen"));
    QCOMPARE(f.Label3->text(), QStringLiteral("7 Namen"));
    // Once the export returns, the button is released and the show/hide button appears.
    QVERIFY(!f.Button4->isDown());
    QVERIFY(f.Button5->isVisible());
}

void TestWordExport::showHideActsOnActualVisibility()
{
    TForm1 &f = *m_form;
    // The export leaves the application hidden, as it was started.
    exportText(QStringLiteral("Text"));
    QVERIFY(!m_word->visible());

    // Each click flips the real visibility and sets the caption to the opposite action.
    f.Button5->click();
    QVERIFY(m_word->visible());
    QCOMPARE(f.Button5->text(), QStringLiteral("Word verstecken"));
    f.Button5->click();
    QVERIFY(!m_word->visible());
    QCOMPARE(f.Button5->text(), QStringLiteral("Word zeigen"));

    // The user showed it directly: the button hides it although its caption says show.
    m_word->setVisible(true);
    f.Button5->click();
    QVERIFY(!m_word->visible());
    QCOMPARE(f.Button5->text(), QStringLiteral("Word zeigen"));

    // A new session keeps the caption.
    m_word->quit();
    // The first export after the quit fails at the probe and resets the session; the second starts
    // a new application, yet the caption stays as last set.
    exportText(QStringLiteral("Text"));
    exportText(QStringLiteral("Text"));
    QCOMPARE(m_word->applicationsCreated(), 2);
    QCOMPARE(f.Button5->text(), QStringLiteral("Word zeigen"));
}

void TestWordExport::closeTimeStep_data()
{
    // session says whether an export ran first, visibleBefore the visibility then scripted, and
    // quit whether the application is gone at close; journal and dialogs are what closing the form
    // must produce.
    QTest::addColumn<bool>("session");
    QTest::addColumn<bool>("visibleBefore");
    QTest::addColumn<bool>("quit");
    QTest::addColumn<QStringList>("journal");
    QTest::addColumn<QStringList>("dialogs");

    const QString read = QStringLiteral("get Visible");
    const QString show = QStringLiteral("put Visible = true");
    // Closing shows a hidden application, leaves a shown one alone, and, with the application
    // gone, only reads Visible and warns.
    QTest::newRow("no session") << false << false << false << QStringList() << QStringList();
    QTest::newRow("hidden") << true << false << false << QStringList{read, show} << QStringList();
    QTest::newRow("shown") << true << true << false << QStringList{read} << QStringList();
    QTest::newRow("quit by the user")
        << true << false << true << QStringList{read} << QStringList{kWordQuitAtClose};
}

void TestWordExport::closeTimeStep()
{
    QFETCH(bool, session);
    QFETCH(bool, visibleBefore);
    QFETCH(bool, quit);
    QFETCH(QStringList, journal);
    QFETCH(QStringList, dialogs);
    TForm1 &f = *m_form;
    if (session) {
        exportText(QStringLiteral("Text"));
        m_word->setVisible(visibleBefore);
    }
    if (quit)
        m_word->quit();
    m_word->clearJournal();

    // Closing must be accepted in every row, even when the visibility read fails.
    QVERIFY(f.close());
    QCOMPARE(m_word->journal(), journal);
    QStringList shown;
    for (const auto &dialog : m_dialogs->shown) {
        // Any dialog at close time must be a Warning.
        QCOMPARE(dialog.kind, DialogKind::Warning);
        shown << dialog.text;
    }
    QCOMPARE(shown, dialogs);
    // Closing the form does not change WordSessionOpen.
    QCOMPARE(WordSessionOpen, session ? 1 : 0);
    if (session && !quit)
        QVERIFY(m_word->visible());
}

int main(int argc, char *argv[])
{
    // shutdownSession is handed to runTest together with the test class.
    return talvex::runTest<TestWordExport>(argc, argv, talvex::automation::shutdownSession);
}

#include "tst_wordexport.moc"
