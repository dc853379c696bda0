/*
 * Qt Test GUI tests of the main form TForm1, checking its look, tooltips, tab order, the folder
 * list, the folder-names listing and the stop and watchdog state. Each test gets a fresh fixture
 * with Daten/Musik holding Pop, Jazz and a hidden .versteckt folder, with Daten/Musik as the
 * process's current folder and a shown form. Tests drive widgets by clicks, key presses and direct
 * calls, then check widget state and shared globals such as StopState, NameCount and
 * LastCountText. Data-driven tests pair a _data method with columns fetched by QFETCH. Error
 * dialogs are collected by ScriptedDialogs, whose shown list records each dialog's kind, text and
 * buttons.
 */
#include "app/FolderWidgets.h"
#include "app/Unit1.h"
#include "platform/CurrentFolder.h"
#include "platform/Failure.h"
#include "platform/widgets/ClickLabel.h"
#include "platform/widgets/FailureReport.h"
#include "platform/widgets/TextWindow.h"
#include "support/Fixture.h"
#include "support/Form1Fixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace talvex;

using talvex::DialogKind;

namespace {

// Background colours of the stop label: green once a run has reset the stop state, red after the
// user has stopped.
const QColor kGreen(0, 255, 64);
const QColor kRed(255, 0, 0);

// Reads the Window role of Label4's palette, which is the colour the stop label is filled with.
QColor stopLabelColour(const TForm1 &form)
{
    return form.Label4->palette().color(QPalette::Window);
}

// The path components between the volume root and a folder, as the folder list shows them.
QStringList componentsBelow(const QByteArray &folder, const QByteArray &volumeRoot)
{
    QStringList names;
    // Example: folder "/tmp/x/Daten/Musik/Jazz" under root "/tmp/x" leaves "/Daten/Musik/Jazz";
    // splitting gives "", "Daten", "Musik", "Jazz", and the empty piece from the leading slash is
    // dropped.
    for (const QByteArray &part : folder.mid(volumeRoot.size()).split('/')) {
        if (!part.isEmpty())
            names.append(QFile::decodeName(part));
    }
    return names;
}

} // namespace

class TestForm1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstSight();
    void hintsOnlyWhereGiven();
    void tabOrder();
    void folderNamesListing();
    void folderNamesOptions_data();
    void folderNamesOptions();
    void stopLabelAndStopState();
    void watchdogTick_data();
    void watchdogTick();
    void clearKeepsRunState();
    void selectAllOnEmptyWindow();
    void openingFolders();
    void failureReportText_data();
    void failureReportText();
    void escapedErrorIsReportedAndProgramGoesOn();
    void toolkitDialogsSpeakGerman();

private:
    std::unique_ptr<FolderFixture> m_fx;
    std::unique_ptr<TForm1> m_form;
    // The process's current folder before the test, put back in cleanup.
    QByteArray m_startFolder;
};

void TestForm1::init()
{
    // Saved before anything changes the current folder, so cleanup can restore it.
    m_startFolder = talvex::currentFolder();
    m_fx = std::make_unique<FolderFixture>();
    m_fx->folder("Daten");
    m_fx->folder("Daten/Musik");
    m_fx->folder("Daten/Musik/Pop");
    m_fx->folder("Daten/Musik/Jazz");
    m_fx->folder("Daten/Musik/.versteckt");
    // Must come before the form is made, because the folder list opens on the process's current
    // folder.
    QVERIFY(talvex::setCurrentFolder(m_fx->path("Daten/Musik"), nullptr));
    m_form = shownForm1();
    QVERIFY(m_form);
}

void TestForm1::cleanup()
{
    // The form goes first, then the current folder is restored, and only then is the fixture
    // deleted, so the process is never left in a folder that has been removed.
    m_form.reset();
    QVERIFY(talvex::setCurrentFolder(m_startFolder, nullptr));
    m_fx.reset();
}

void TestForm1::firstSight()
{
    TForm1 &f = *m_form;
    QCOMPARE(f.windowTitle(), QStringLiteral("Talvex"));
    QVERIFY(f.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(f.Memo1->text().isEmpty());
    QVERIFY(f.Label3->text().isEmpty());
    QCOMPARE(f.Label4->text(), QStringLiteral("Stoppen"));
    for (QCheckBox *box : {f.CheckBox1, f.CheckBox2, f.CheckBox3, f.CheckBox4})
        QVERIFY(box->isChecked());
    QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("*"));
    QCOMPARE(f.ComboBox2->currentText(), QStringLiteral("Ordnername=   "));
    QVERIFY(f.Button5->isHidden());
    QVERIFY(!f.Timer1->isActive());
    QCOMPARE(f.Timer1->interval(), 30000);
    // No Word session is open when the form first shows.
    QCOMPARE(WordSessionOpen, 0);
    QCOMPARE(f.palette().color(QPalette::Window), QColor(243, 151, 12));
    QCOMPARE(f.Memo1->paper(), QColor(168, 217, 170));
    QVERIFY(f.acceptDrops());
    QVERIFY(!f.Memo1->acceptDrops());
    // The rounded outlines leave the corners out and keep the middle.
    QVERIFY(!f.mask().contains(QPoint(0, 0)));
    // One point is checked on a corner and one in the middle; Panel1 is checked the same way in
    // its own coordinates.
    QVERIFY(f.mask().contains(QPoint(f.width() / 2, f.height() / 2)));
    QVERIFY(!f.Panel1->mask().contains(QPoint(504, 56)));
    QVERIFY(f.Panel1->mask().contains(QPoint(250, 28)));
    // The folder list opens on the process's current folder.
    QCOMPARE(f.DirectoryListBox1->openFolder(), m_fx->path("Daten/Musik"));
}

void TestForm1::hintsOnlyWhereGiven()
{
    TForm1 &f = *m_form;
    const QList<QPair<QWidget *, QString>> hinted = {
        {f.ComboBox1, "DATEI-FILTER"},
        {f.Button10, "DATEINAMEN AUS EIN ORDNER"},
        {f.Button13, "ENDE AUS"},
        {f.Button2, "ALLE LÖSCHEN"},
        {f.Button6, "ALLE MARKIEREN"},
        {f.Label4, "FUNKTION STOPPEN"},
        {f.Label3, "EINGELESEN"},
        {f.Button12, "ORDNER + UNTERORDNER + DATEINAMEN"},
        {f.Button11, "ORDNER UND DATEINAMEN"},
        {f.Button1, "ORDNERNAMEN"},
        {f.ComboBox2, "BEZEICHNER FÜR ORDNER"},
        {f.Button4, "IN WORD-DOKUMENT"},
        {f.Button3, "IN DIE ZWISCHENABLAGE"},
        {f.CheckBox4, "Fenster immer oben"},
    };
    for (const auto &[widget, hint] : hinted)
        QCOMPARE(widget->toolTip(), hint);
    // These widgets must have no tooltip at all; QVERIFY2 names the failing widget by its
    // objectName.
    for (QWidget *widget :
         QList<QWidget *>{f.Button8, f.Button9, f.Button7, f.Button5, f.CheckBox1, f.CheckBox2,
                          f.CheckBox3, f.Memo1, f.DirectoryListBox1, f.DriveComboBox1})
        QVERIFY2(widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
}

void TestForm1::tabOrder()
{
    TForm1 &f = *m_form;
    // Tab key presses only move the focus in an active window, so the test waits for activation
    // first.
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // The hidden "Zeig Word " button is passed over.
    const QList<QWidget *> expected = {
        f.Button3,   f.Button4,   f.Button7,           f.CheckBox1,      f.CheckBox2, f.CheckBox3,
        f.ComboBox2, f.CheckBox4, f.Button1,           f.Button2,        f.Button6,   f.Button8,
        f.Button9,   f.ComboBox1, f.DirectoryListBox1, f.DriveComboBox1, f.Button10,  f.Button11,
        f.Button12,  f.Memo1,     f.Button13,          f.Button3,
    };
    // The expected list ends with Button3 again, so the 21 Tab presses also check that the chain
    // wraps round to its start.
    f.Button3->setFocus();
    QList<QWidget *> visited{f.Button3};
    for (int i = 1; i < expected.size(); ++i) {
        // Each Tab goes to whichever widget holds the focus now, so the walk follows the form's
        // real focus chain.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        // An editable combo box takes the focus through its line edit.
        if (auto *combo = qobject_cast<QComboBox *>(focus->parentWidget()))
            focus = combo;
        visited.append(focus);
    }
    QCOMPARE(visited, expected);
}

void TestForm1::folderNamesListing()
{
    TForm1 &f = *m_form;
    // The fixture's folder stands in for a drive with Daten/Musik on it.
    const QByteArray volume = m_fx->root();
    // With the fixture root offered as a volume beside "/", the list's first entry and the drive
    // box show that root, and the listing below starts there.
    f.DirectoryListBox1->setVolumeSource([volume] { return QList<QByteArray>{"/", volume}; });
    f.DirectoryListBox1->openFolderAt(m_fx->path("Daten/Musik"));
    QCOMPARE(f.DirectoryListBox1->entryText(0), QFile::decodeName(volume));
    QCOMPARE(f.DriveComboBox1->currentData().toByteArray(), volume);

    QTest::mouseClick(f.Button1, Qt::LeftButton);
    // The path components from the volume root down to the open folder come first, then its
    // subfolders; the hidden .versteckt folder is left out.
    QCOMPARE(f.Memo1->text(), QStringLiteral("Daten\nMusik\nJazz\nPop\n"));
    // A folder names run never touches the counters or the count display.
    QCOMPARE(NameCount, 0);
    QVERIFY(f.Label3->text().isEmpty());
}

void TestForm1::folderNamesOptions_data()
{
    // clearFirst drives CheckBox2 (empty Memo1 first) and selectAfter drives CheckBox3 (select the
    // result and focus Memo1).
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<bool>("selectAfter");
    QTest::newRow("clear, select") << true << true;
    QTest::newRow("clear, no select") << true << false;
    QTest::newRow("append, select") << false << true;
    QTest::newRow("append, no select") << false << false;
}

void TestForm1::folderNamesOptions()
{
    QFETCH(bool, clearFirst);
    QFETCH(bool, selectAfter);
    TForm1 &f = *m_form;
    f.DirectoryListBox1->openFolderAt(m_fx->path("Daten/Musik/Jazz"));
    f.Memo1->setText(QStringLiteral("alt"));
    // Button8 holds the focus beforehand, so the focus check at the end shows whether the run
    // moved it to Memo1.
    f.Button8->setFocus();
    f.CheckBox2->setChecked(clearFirst);
    f.CheckBox3->setChecked(selectAfter);

    f.Button1->click();

    // Built from the list's own open folder and volume root, so the expected text follows
    // whichever volume the list chose for the fixture path.
    const QString names =
        componentsBelow(f.DirectoryListBox1->openFolder(), f.DirectoryListBox1->volumeRoot())
            .join('\n') +
        '\n';
    // When appending, the old text "alt" gets a newline before the new names.
    QCOMPARE(f.Memo1->text(), clearFirst ? names : "alt\n" + names);
    QCOMPARE(f.Memo1->hasSelectedText(), selectAfter);
    if (selectAfter)
        QCOMPARE(f.Memo1->selectedText(), f.Memo1->text());
    QCOMPARE(f.Memo1->hasFocus(), selectAfter);
}

void TestForm1::stopLabelAndStopState()
{
    TForm1 &f = *m_form;
    QTest::mouseClick(f.Label4, Qt::LeftButton);
    QCOMPARE(StopState, Stop::ByUser);
    QCOMPARE(stopLabelColour(f), kRed);
    // A second click does not toggle; the user stop stays set.
    QTest::mouseClick(f.Label4, Qt::LeftButton);
    QCOMPARE(StopState, Stop::ByUser);

    // Starting a run resets the stop state to None and turns the label green, and the run still
    // produces its listing.
    f.Button1->click();
    QCOMPARE(StopState, Stop::None);
    QCOMPARE(stopLabelColour(f), kGreen);
    QVERIFY(!f.Memo1->text().isEmpty());
}

void TestForm1::watchdogTick_data()
{
    // The tick compares the count caption with LastCountText: equal text means no progress and
    // sets ByWatchdog, even over a user stop, while changed text leaves the state as it was.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("lastBefore");
    QTest::addColumn<Stop>("stopBefore");
    QTest::addColumn<Stop>("stopAfter");
    QTest::newRow("unchanged count stops") << "12"
                                           << "12" << Stop::None << Stop::ByWatchdog;
    QTest::newRow("grown count goes on") << "13"
                                         << "12" << Stop::None << Stop::None;
    QTest::newRow("two empty texts are equal") << ""
                                               << "" << Stop::None << Stop::ByWatchdog;
    QTest::newRow("after a user stop, unchanged") << "7"
                                                  << "7" << Stop::ByUser << Stop::ByWatchdog;
    QTest::newRow("after a user stop, changed") << "8"
                                                << "7" << Stop::ByUser << Stop::ByUser;
}

void TestForm1::watchdogTick()
{
    QFETCH(QString, caption);
    QFETCH(QString, lastBefore);
    QFETCH(Stop, stopBefore);
    QFETCH(Stop, stopAfter);
    TForm1 &f = *m_form;
    // Puts the caption that the tick reads back and compares with LastCountText.
    f.showCount(caption);
    LastCountText = lastBefore;
    StopState = stopBefore;
    f.Timer1Timer();
    QCOMPARE(StopState, stopAfter);
    // Every tick stores the caption it saw, so the next tick compares against it; for example "13"
    // replaces "12".
    QCOMPARE(LastCountText, caption);
}

void TestForm1::clearKeepsRunState()
{
    TForm1 &f = *m_form;
    f.Memo1->setText(QStringLiteral("Zeile"));
    f.showCount(QStringLiteral("42"));
    NameCount = 42;
    StopState = Stop::ByWatchdog;
    // Clearing empties Memo1 and the count display but leaves the counter and the stop state
    // untouched.
    QTest::mouseClick(f.Button2, Qt::LeftButton);
    QVERIFY(f.Memo1->text().isEmpty());
    QVERIFY(f.Label3->text().isEmpty());
    QCOMPARE(NameCount, 42);
    QCOMPARE(StopState, Stop::ByWatchdog);
}

void TestForm1::selectAllOnEmptyWindow()
{
    TForm1 &f = *m_form;
    f.Button8->setFocus();
    // Select all on an empty Memo1 still moves the focus there, but there is nothing to select.
    f.Button6->click();
    QVERIFY(f.Memo1->hasFocus());
    QVERIFY(!f.Memo1->hasSelectedText());
}

void TestForm1::openingFolders()
{
    ScriptedDialogs dialogs;
    TForm1 &f = *m_form;
    DirectoryListBox *list = f.DirectoryListBox1;
    // Jazz sits below the path component entries, so its row is above 0.
    const int jazz = list->entryTexts().indexOf("Jazz");
    QVERIFY(jazz > 0);

    // A single click only selects.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(jazz, 0)).center());
    // Only Return or a double click opens a folder; the open folder and the current folder stay as
    // they were.
    QCOMPARE(list->openFolder(), m_fx->path("Daten/Musik"));

    list->setCurrentRow(jazz);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(list->openFolder(), m_fx->path("Daten/Musik/Jazz"));
    // Opening a folder also makes it the process's current folder.
    QCOMPARE(talvex::currentFolder(), m_fx->path("Daten/Musik/Jazz"));
    // Jazz has no subfolders, so after opening it its own entry is the last one.
    QCOMPARE(list->entryTexts().last(), QStringLiteral("Jazz"));

    const int daten = list->entryTexts().indexOf("Daten");
    list->doItemsLayout(); // the rebuilt list lays out its rows lazily
    const QPoint datenRow = list->visualRect(list->model()->index(daten, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, datenRow);
    // The single click comes before the double click, as in a real double click.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, datenRow);
    QCOMPARE(list->openFolder(), m_fx->path("Daten"));
    QCOMPARE(talvex::currentFolder(), m_fx->path("Daten"));

    // A folder gone since the list was built: an error report, the list stays.
    QVERIFY(QDir(QFile::decodeName(m_fx->path("Daten/Musik/Pop"))).removeRecursively());
    QVERIFY(QDir(QFile::decodeName(m_fx->path("Daten/Musik/Jazz"))).removeRecursively());
    QVERIFY(QDir(QFile::decodeName(m_fx->path("Daten/Musik/.versteckt"))).removeRecursively());
    QVERIFY(QDir(QFile::decodeName(m_fx->path("Daten/Musik"))).removeRecursively());
    // The list is not rebuilt after the removal, so the Musik entry is still there to be opened.
    list->setCurrentRow(list->entryTexts().indexOf("Musik"));
    QTest::keyClick(list, Qt::Key_Return);
    // Exactly one Stop dialog is shown, its text ends with a full stop, and the list stays on
    // Daten.
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, DialogKind::Stop);
    QVERIFY(dialogs.shown[0].text.endsWith('.'));
    QCOMPARE(list->openFolder(), m_fx->path("Daten"));

    // Picking the volume again goes back to the folder last opened on it.
    f.DriveComboBox1->setCurrentIndex(f.DriveComboBox1->findData(list->volumeRoot()));
    // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user pick
    // would do it.
    Q_EMIT f.DriveComboBox1->activated(f.DriveComboBox1->currentIndex());
    QCOMPARE(list->openFolder(), m_fx->path("Daten"));
}

void TestForm1::failureReportText_data()
{
    // Going by the code of the last character, characters up to '.' (such as '!' 0x21 and '-'
    // 0x2D) are kept as they are, while '?' 0x3F, letters and umlauts get a full stop added; empty
    // text stays empty.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty stays empty") << ""
                                       << "";
    QTest::newRow("full stop kept") << "Fehler."
                                    << "Fehler.";
    QTest::newRow("exclamation mark is below the full stop") << "Achtung!"
                                                             << "Achtung!";
    QTest::newRow("letter gets a full stop") << "Zugriff verweigert"
                                             << "Zugriff verweigert.";
    QTest::newRow("question mark is above it") << "Warum?"
                                               << "Warum?.";
    QTest::newRow("hyphen is below it") << "Ende -"
                                        << "Ende -";
    QTest::newRow("umlaut at the end") << "Fehler bei Größ"
                                       << "Fehler bei Größ.";
}

void TestForm1::failureReportText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(talvex::failureReportText(text), expected);
}

void TestForm1::escapedErrorIsReportedAndProgramGoesOn()
{
    ScriptedDialogs dialogs;
    TForm1 &f = *m_form;
    // A folder of the list that is gone by the time it is opened: the
    // folder list's handler fails.
    QVERIFY(QDir(QFile::decodeName(m_fx->path("Daten/Musik/Pop"))).removeRecursively());
    const QList<QListWidgetItem *> pop =
        f.DirectoryListBox1->findItems(QStringLiteral("Pop"), Qt::MatchExactly);
    QCOMPARE(pop.size(), 1);
    f.DirectoryListBox1->setCurrentItem(pop.first());
    f.DirectoryListBox1->setFocus();
    QTest::keyClick(f.DirectoryListBox1, Qt::Key_Return);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, DialogKind::Stop);
    // The report starts with the folder's path and ": ", ends with a full stop and has only an OK
    // button.
    QVERIFY2(dialogs.shown[0].text.startsWith(QFile::decodeName(m_fx->path("Daten/Musik/Pop: "))),
             qPrintable(dialogs.shown[0].text));
    QVERIFY(dialogs.shown[0].text.endsWith(QLatin1Char('.')));
    QCOMPARE(dialogs.shown[0].buttons, talvex::DialogButtons::Ok);
    // The failed open leaves the list on the folder it showed before.
    QCOMPARE(f.DirectoryListBox1->openFolder(), m_fx->path("Daten/Musik"));

    // Any handler behind the guard: its error's text, with the full stop.
    QPushButton failing(QStringLiteral("kaputt"), &f);
    failing.show();
    QObject::connect(&failing, &QPushButton::clicked, [] {
        // runHandler catches the thrown Failure and reports its text as a Stop dialog, with a full
        // stop added.
        talvex::runHandler([] { throw talvex::Failure(QStringLiteral("Datei nicht gefunden")); });
    });
    QTest::mouseClick(&failing, Qt::LeftButton);
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown[1].kind, DialogKind::Stop);
    QCOMPARE(dialogs.shown[1].text, QStringLiteral("Datei nicht gefunden."));

    // After both errors the form still works: a folder names run still fills Memo1.
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    QVERIFY(!f.Memo1->text().isEmpty());
}

void TestForm1::toolkitDialogsSpeakGerman()
{
    auto *application = static_cast<TalvexApplication *>(QCoreApplication::instance());
    // Installs German texts for the toolkit's own dialogs; the non-native file dialog is used so
    // its button box is a Qt widget the test can find.
    QVERIFY(application->installGermanToolkitTexts());
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto *buttons = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
}

// The .moc include below is needed because the Q_OBJECT test class is declared in this .cpp file.
TALVEX_TEST_MAIN(TestForm1)

#include "tst_form1.moc"
