#include "app/FolderWidgets.h"
#include "app/ListingRun.h"
#include "app/Unit1.h"
#include "listing/FolderContents.h"
#include "listing/FolderTree.h"
#include "listing/ListingTexts.h"
#include "platform/CurrentFolder.h"
#include "platform/widgets/ClickLabel.h"
#include "platform/widgets/TextWindow.h"
#include "support/Fixture.h"
#include "support/Form1Fixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <limits>
#include <memory>

using namespace talvex;

using talvex::DialogAnswer;
using talvex::DialogKind;

namespace {

const QColor kGreen(0, 255, 64);
const QColor kRed(255, 0, 0);
const QString kSeparator(111, QLatin1Char('-'));

QColor stopLabelColour(const TForm1 &form)
{
    return form.Label4->palette().color(QPalette::Window);
}

// Acts at the yields of a run: a queued call handled in one pass over the
// events queues the next, which that pass leaves for the following one.
class AtYields : public QObject
{
public:
    // `action` gets the yield's number and says whether to go on.
    explicit AtYields(std::function<bool(int)> action) : m_action(std::move(action)) { post(); }

private:
    void post()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_action(++m_count))
                    post();
            },
            Qt::QueuedConnection);
    }

    std::function<bool(int)> m_action;
    int m_count = 0;
};

// The clock the yield gate reads in the gate's own test.
qint64 fakeNow = 0;
qint64 fakeClock()
{
    return fakeNow;
}

QString treeHeading(const QByteArray &path)
{
    return QStringLiteral("Ordnername=    ") + QFile::decodeName(path) + QStringLiteral("  ##");
}

} // namespace

class TestListings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void emptyFilterChangesNothing_data();
    void emptyFilterChangesNothing();
    void contentsRun_data();
    void contentsRun();
    void contentsAtVolumeRoot();
    void contentsStopSkipsSelectAll_data();
    void contentsStopSkipsSelectAll();
    void escapeStopsTheRun_data();
    void escapeStopsTheRun();
    void contentsClearDuringRun();
    void treeRun_data();
    void treeRun();
    void treeCancelChangesNothing();
    void treeFindingNothingLeavesALineToCopy();
    void treeLinesGoneBeforeTheWindowTakesThem();
    void treeAsksAboutFullWindow_data();
    void treeAsksAboutFullWindow();
    void treeStops_data();
    void treeStops();
    void treeNamesNotice_data();
    void treeNamesNotice();
    void treeRunStartedInsideYield();
    void countDisplayExactRepaintHeldBack();
    void yieldGate_data();
    void yieldGate();
    void heldBackYieldTakenAtTheEnd_data();
    void heldBackYieldTakenAtTheEnd();

private:
    // Every line a run adds ends in a line break; a text without a final one
    // reads as a line that no expected list holds.
    QStringList memoLines() const
    {
        const QString text = m_form->Memo1->text();
        return text.endsWith('\n') ? text.chopped(1).split('\n')
                                   : QStringList{"(no final line break)", text};
    }

    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<FolderFixture> m_fx;
    std::unique_ptr<TForm1> m_form;
    QByteArray m_startFolder;
};

// Musik holds Jazz (a file and a subfolder with one), Pop (two files) and a hidden folder.
void TestListings::init()
{
    // The run protocol counts yields: each of them takes its pass here.
    ListingRun::setYieldInterval(0);
    m_startFolder = talvex::currentFolder();
    m_fx = std::make_unique<FolderFixture>();
    m_fx->folder("Daten");
    m_fx->folder("Daten/Musik");
    m_fx->folder("Daten/Musik/Jazz");
    m_fx->file("Daten/Musik/Jazz/a.mp3");
    m_fx->folder("Daten/Musik/Jazz/Live");
    m_fx->file("Daten/Musik/Jazz/Live/l.mp3");
    m_fx->folder("Daten/Musik/Pop");
    m_fx->file("Daten/Musik/Pop/p1.mp3");
    m_fx->file("Daten/Musik/Pop/p2.mp3");
    m_fx->folder("Daten/Musik/.versteckt");
    m_fx->file("Daten/Musik/.versteckt/v.mp3");
    QVERIFY(talvex::setCurrentFolder(m_fx->path("Daten/Musik"), nullptr));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    const QByteArray volume = m_fx->root();
    m_form = shownForm1([this, volume](TForm1 &form) {
        form.DirectoryListBox1->setVolumeSource([volume] { return QList<QByteArray>{volume}; });
        form.DirectoryListBox1->openFolderAt(m_fx->path("Daten/Musik"));
    });
    QVERIFY(m_form);
}

void TestListings::cleanup()
{
    ListingRun::setYieldInterval(ListingRun::kYieldInterval);
    m_form.reset();
    m_dialogs.reset();
    QVERIFY(talvex::setCurrentFolder(m_startFolder, nullptr));
    m_fx.reset();
}

void TestListings::emptyFilterChangesNothing_data()
{
    QTest::addColumn<bool>("tree");
    QTest::newRow("contents") << false;
    QTest::newRow("tree") << true;
}

void TestListings::emptyFilterChangesNothing()
{
    QFETCH(bool, tree);
    TForm1 &f = *m_form;
    f.Label4Click();
    NameCount = 7;
    f.Label3->setText("7");
    f.Memo1->setText("alt");
    f.ComboBox1->setCurrentText(QString());

    (tree ? f.Button12 : f.Button11)->click();

    QCOMPARE(m_dialogs->shown.size(), tree ? 2 : 1);
    QCOMPARE(m_dialogs->shown.last().kind, DialogKind::Error);
    QCOMPARE(m_dialogs->shown.last().text, talvex::noFilterText());
    QCOMPARE(f.Memo1->text(), QStringLiteral("alt"));
    QCOMPARE(StopState, Stop::ByUser);
    QCOMPARE(NameCount, 7);
    QCOMPARE(f.Label3->text(), QStringLiteral("7"));
    QCOMPARE(stopLabelColour(f), kRed);
    QVERIFY(!f.Timer1->isActive());
}

void TestListings::contentsRun_data()
{
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<bool>("selectAfter");
    QTest::addColumn<bool>("perLine");
    QTest::newRow("clear, select, per line") << true << true << true;
    QTest::newRow("append, no select, one line") << false << false << false;
}

void TestListings::contentsRun()
{
    QFETCH(bool, clearFirst);
    QFETCH(bool, selectAfter);
    QFETCH(bool, perLine);
    TForm1 &f = *m_form;
    f.Memo1->setText("alt");
    f.CheckBox1->setChecked(perLine);
    f.CheckBox2->setChecked(clearFirst);
    f.CheckBox3->setChecked(selectAfter);
    StopState = Stop::ByUser;
    QList<bool> watchdogOn;
    AtYields watch([&](int) {
        watchdogOn.append(f.Timer1->isActive());
        return true;
    });

    f.Button11->click();

    // The folder list: the volume root, Daten, Musik, then Jazz and Pop.
    // The line feed of a one-line contents line ends it in the window; its
    // carriage return stays, before the next line's break.
    const auto folder = [perLine](const QString &name, const QStringList &found) {
        QStringList lines{"Ordnername=   " + name + " /"};
        if (perLine)
            for (const QString &entry : found)
                lines << "       " + entry;
        else
            lines << "    DER INHALT =  " + QString(found.isEmpty() ? "" : " , ") +
                         found.join(" , ")
                  << QStringLiteral("\r");
        return lines << kSeparator;
    };
    QStringList expected = talvex::contentsHeaderLines() + folder("Daten", {}) +
                           folder("Musik", {}) + folder("Jazz", {"a.mp3", "#Live"}) +
                           folder("Pop", {"p1.mp3", "p2.mp3"});
    if (!clearFirst)
        expected.prepend("alt");
    QCOMPARE(memoLines(), expected);
    QCOMPARE(NameCount, 4);
    QCOMPARE(f.Label3->text(), QStringLiteral("4"));
    QCOMPARE(StopState, Stop::None);
    QCOMPARE(stopLabelColour(f), kGreen);
    QCOMPARE(watchdogOn.mid(0, 4), QList<bool>(4, true));
    QVERIFY(!f.Timer1->isActive());
    QCOMPARE(f.Memo1->hasSelectedText(), selectAfter);
}

void TestListings::contentsAtVolumeRoot()
{
    TForm1 &f = *m_form;
    f.DirectoryListBox1->openFolderAt(m_fx->root());

    f.Button11->click();

    // Every entry after the root is a subfolder of it.
    QCOMPARE(memoLines(), (talvex::contentsHeaderLines() +
                           QStringList{"Ordnername=   Daten /", "       #Musik", kSeparator}));
    QCOMPARE(f.Label3->text(), QStringLiteral("1"));
}

void TestListings::contentsStopSkipsSelectAll_data()
{
    QTest::addColumn<bool>("byWatchdog");
    QTest::newRow("stop label") << false;
    // No tick of this run yet: it compares with the last tick of an earlier one.
    QTest::newRow("watchdog, earlier tick saw the same count") << true;
}

void TestListings::contentsStopSkipsSelectAll()
{
    QFETCH(bool, byWatchdog);
    TForm1 &f = *m_form;
    LastCountText = QStringLiteral("0");
    AtYields stopAtFirst([&](int) {
        if (byWatchdog)
            f.Timer1Timer();
        else
            f.Label4Click();
        return false;
    });

    f.Button11->click();

    // Stopped in the yield after Daten: Musik is still listed, then the stop line.
    QCOMPARE(memoLines(),
             (talvex::contentsHeaderLines() +
              QStringList{"Ordnername=   Daten /", kSeparator, "Ordnername=   Musik /", kSeparator,
                          QString(), "---  Benutzer/System hat Vorgang abgebrochen  ---"}));
    QCOMPARE(StopState, byWatchdog ? Stop::ByWatchdog : Stop::ByUser);
    QCOMPARE(stopLabelColour(f), byWatchdog ? kGreen : kRed);
    QVERIFY(!f.Timer1->isActive());
    QVERIFY(!f.Memo1->hasSelectedText());
}

void TestListings::escapeStopsTheRun_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("button") << "Button11";
    QTest::newRow("text window") << "Memo1";
    QTest::newRow("filter box") << "ComboBox1";
    QTest::newRow("folder list") << "DirectoryListBox1";
    QTest::newRow("window") << "Form1";
}

// Escape anywhere in the window does what a click on the stop label does.
void TestListings::escapeStopsTheRun()
{
    QFETCH(QString, focus);
    TForm1 &f = *m_form;
    const QMap<QString, QWidget *> controls = {
        {QStringLiteral("Button11"), f.Button11},
        {QStringLiteral("Memo1"), f.Memo1},
        {QStringLiteral("ComboBox1"), f.ComboBox1},
        {QStringLiteral("DirectoryListBox1"), f.DirectoryListBox1},
        {QStringLiteral("Form1"), &f},
    };
    QWidget *target = controls.value(focus);
    QTest::keyClick(target, Qt::Key_Escape);
    QCOMPARE(StopState, Stop::None);

    AtYields escapeAtFirst([&](int) {
        QTest::keyClick(target, Qt::Key_Escape);
        return false;
    });
    f.Button11->click();

    QCOMPARE(memoLines().mid(memoLines().size() - 1),
             QStringList{"---  Benutzer/System hat Vorgang abgebrochen  ---"});
    QCOMPARE(StopState, Stop::ByUser);
    QCOMPARE(stopLabelColour(f), kRed);
}

void TestListings::contentsClearDuringRun()
{
    TForm1 &f = *m_form;
    f.CheckBox3->setChecked(false);
    AtYields clearAtThird([&](int n) {
        if (n == 3)
            f.Button2->click();
        return n < 3;
    });

    f.Button11->click();

    // Cleared in the yield after Jazz: only Pop's lines follow.
    QCOMPARE(memoLines(),
             (QStringList{"Ordnername=   Pop /", "       p1.mp3", "       p2.mp3", kSeparator}));
    QCOMPARE(f.Label3->text(), QStringLiteral("4"));
}

void TestListings::treeRun_data()
{
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<bool>("perLine");
    QTest::newRow("clear, per line") << true << true;
    QTest::newRow("append, one line per folder") << false << false;
}

void TestListings::treeRun()
{
    QFETCH(bool, clearFirst);
    QFETCH(bool, perLine);
    TForm1 &f = *m_form;
    f.Memo1->setText("alt");
    f.CheckBox1->setChecked(perLine);
    f.CheckBox2->setChecked(clearFirst);
    QString windowDuringWalk;
    bool watchdogOn = false;
    AtYields watch([&](int) {
        windowDuringWalk = f.Memo1->text();
        watchdogOn = f.Timer1->isActive();
        return false;
    });

    f.Button12->click();

    QCOMPARE(m_dialogs->shown.size(), 1); // the warning only
    QCOMPARE(m_dialogs->shown[0].kind, DialogKind::Warning);
    QCOMPARE(m_dialogs->shown[0].text, talvex::treeWarningText());
    QCOMPARE(m_dialogs->shown[0].buttons, talvex::DialogButtons::OkCancel);
    QCOMPARE(windowDuringWalk, clearFirst ? talvex::treeWaitNotice().join('\n') + '\n' : "alt");
    QVERIFY(watchdogOn);

    const QByteArray musik = m_fx->path("Daten/Musik");
    QStringList expected;
    if (!clearFirst)
        expected << "alt";
    const auto folder = [&](const QByteArray &path, const QStringList &names) {
        expected << QString() << treeHeading(path);
        if (perLine)
            expected << names;
        else
            expected << "    DER INHALT =  " + QStringLiteral(" , ") + names.join(" , ");
    };
    folder(musik + "/Jazz", {"a.mp3"});
    folder(musik + "/Jazz/Live", {"l.mp3"});
    folder(musik + "/Pop", {"p1.mp3", "p2.mp3"});
    expected << QString();
    QCOMPARE(memoLines(), expected);
    QCOMPARE(NameCount, 4);
    QCOMPARE(f.Label3->text(), QStringLiteral("4"));
    QCOMPARE(stopLabelColour(f), kRed);
    QVERIFY(!f.Timer1->isActive());
    QVERIFY(f.TreeLines() == nullptr);
    QVERIFY(f.Memo1->hasSelectedText());
    QCOMPARE(f.Memo1->selectedText(), f.Memo1->text());
}

void TestListings::treeCancelChangesNothing()
{
    TForm1 &f = *m_form;
    f.Memo1->setText("alt");
    f.Label4Click();
    NameCount = 5;
    LastCountText = "5";
    m_dialogs->answers = {DialogAnswer::Cancel};

    f.Button12->click();

    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(f.Memo1->text(), QStringLiteral("alt"));
    QCOMPARE(NameCount, 5);
    QCOMPARE(StopState, Stop::ByUser);
    QCOMPARE(LastCountText, QStringLiteral("5"));
    QCOMPARE(stopLabelColour(f), kRed);
    QVERIFY(!f.Timer1->isActive());
}

void TestListings::treeFindingNothingLeavesALineToCopy()
{
    TForm1 &f = *m_form;
    f.ComboBox1->setCurrentText(QStringLiteral("*.xyz"));
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));

    f.Button12->click();
    f.Button3->click();

    // The closing empty line is a line break: selected, it passes the selection check.
    QCOMPARE(m_dialogs->shown.size(), 1); // the warning only
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\n"));
    QVERIFY(f.Memo1->text().isEmpty());
}

void TestListings::treeLinesGoneBeforeTheWindowTakesThem()
{
    TForm1 &f = *m_form;
    QList<bool> linesHeldAtInsert;
    connect(f.Memo1, &TextWindow::linesAdded, this,
            [&] { linesHeldAtInsert.append(f.TreeLines() != nullptr); });

    f.Button12->click();

    // The wait notice comes while the run holds its lines; the tree's lines,
    // joined, and the closing lines once the list is given back.
    QCOMPARE(linesHeldAtInsert, (QList<bool>{true, false, false}));
}

void TestListings::treeAsksAboutFullWindow_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<DialogAnswer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("16000 lines: no question") << 16000 << DialogAnswer::Yes << false << false;
    QTest::newRow("16001 lines, yes: cleared") << 16001 << DialogAnswer::Yes << true << true;
    QTest::newRow("16001 lines, no: kept") << 16001 << DialogAnswer::No << true << false;
}

void TestListings::treeAsksAboutFullWindow()
{
    QFETCH(int, lines);
    QFETCH(DialogAnswer, answer);
    QFETCH(bool, asked);
    QFETCH(bool, cleared);
    TForm1 &f = *m_form;
    f.CheckBox2->setChecked(false);
    f.Memo1->setText(QStringList(lines, QStringLiteral("x")).join('\n'));
    m_dialogs->answers = {DialogAnswer::Ok, answer};

    f.Button12->click();

    QCOMPARE(m_dialogs->shown.size(), asked ? 2 : 1);
    if (asked) {
        QCOMPARE(m_dialogs->shown[1].kind, DialogKind::Warning);
        QCOMPARE(m_dialogs->shown[1].buttons, talvex::DialogButtons::YesNo);
        QCOMPARE(m_dialogs->shown[1].text, *talvex::manyLinesQuestion(lines));
    }
    const int treeLines = 11; // three folders with four names, and the closing empty line
    QCOMPARE(f.Memo1->lineCount(), cleared ? treeLines : lines + treeLines);
}

void TestListings::treeStops_data()
{
    QTest::addColumn<int>("userStopAt");
    QTest::addColumn<QList<int>>("ticksAt");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<int>("headings");
    // Visits: a.mp3 (yield 1), Live's l.mp3 (2), Live (3), Jazz (4), Pop's files (5, 6), ...
    QTest::newRow("stop label at the first yield")
        << 1 << QList<int>{} << "---  Benutzer hat Vorgang abgebrochen  ---" << 1;
    // The count shows 1 at yield 1 and 2 at yield 2: the run goes on.
    QTest::newRow("first tick never stops, a grown count goes on")
        << 0 << QList<int>{1, 2} << QString() << 3;
    // The count shows 2 at yields 2 and 3.
    QTest::newRow("second tick on the same count stops")
        << 0 << QList<int>{2, 3} << "---  Programmkontrolle hat Vorgang abgebrochen  ---" << 2;
}

void TestListings::treeStops()
{
    QFETCH(int, userStopAt);
    QFETCH(QList<int>, ticksAt);
    QFETCH(QString, closing);
    QFETCH(int, headings);
    TForm1 &f = *m_form;
    // An earlier run's last tick saw what this run's count first shows.
    LastCountText = QStringLiteral("1");
    AtYields events([&](int n) {
        if (n == userStopAt)
            f.Label4Click();
        if (ticksAt.contains(n))
            f.Timer1Timer();
        return n < 3;
    });

    f.Button12->click();

    const QStringList lines = memoLines();
    QCOMPARE(lines.filter("  ##").size(), headings);
    QCOMPARE(lines.last(), closing);
    QCOMPARE(stopLabelColour(f), kRed);
    QVERIFY(f.Memo1->hasSelectedText()); // a tree run selects after a stop too
}

void TestListings::treeNamesNotice_data()
{
    QTest::addColumn<int>("countAtYield");
    QTest::addColumn<bool>("notice");
    QTest::newRow("60000 names") << 60000 << false;
    QTest::newRow("60001 names") << 60001 << true;
}

void TestListings::treeNamesNotice()
{
    QFETCH(int, countAtYield);
    QFETCH(bool, notice);
    TForm1 &f = *m_form;
    // The count first shows 4 once Pop's names are in; no more names follow.
    AtYields events([&](int) {
        if (f.Label3->text() != "4")
            return true;
        NameCount = countAtYield;
        return false;
    });

    f.Button12->click();

    QCOMPARE(NameCount, countAtYield);
    QCOMPARE(m_dialogs->shown.size(), notice ? 2 : 1);
    if (notice) {
        QCOMPARE(m_dialogs->shown[1].kind, DialogKind::Information);
        QCOMPARE(m_dialogs->shown[1].text, *talvex::manyNamesNotice(countAtYield));
    }
}

void TestListings::treeRunStartedInsideYield()
{
    TForm1 &f = *m_form;
    f.CheckBox3->setChecked(false);
    bool watchdogAfterInnerRun = true;
    QStringList innerLines;
    int innerCount = 0;
    AtYields events([&](int n) {
        if (n == 1) {
            f.DirectoryListBox1->openFolderAt(m_fx->path("Daten/Musik/Pop"));
            f.Button12->click();
            innerLines = memoLines();
            innerCount = NameCount;
        } else {
            watchdogAfterInnerRun = f.Timer1->isActive();
        }
        return n < 2;
    });

    f.Button12->click();

    // The inner run listed Pop alone and left its lines in the window.
    QCOMPARE(innerLines, (QStringList{QString(), treeHeading(m_fx->path("Daten/Musik/Pop")),
                                      "p1.mp3", "p2.mp3", QString()}));
    QCOMPARE(innerCount, 2);
    // The outer run goes on with its own lines; its count went on from the inner run's.
    const QByteArray musik = m_fx->path("Daten/Musik");
    QCOMPARE(memoLines(),
             (QStringList{QString(), treeHeading(musik + "/Jazz"), "a.mp3", QString(),
                          treeHeading(musik + "/Jazz/Live"), "l.mp3", QString(),
                          treeHeading(musik + "/Pop"), "p1.mp3", "p2.mp3", QString()}));
    QCOMPARE(NameCount, 5);
    QVERIFY(!watchdogAfterInnerRun);
    QVERIFY(f.TreeLines() == nullptr);
}

void TestListings::countDisplayExactRepaintHeldBack()
{
    TForm1 &f = *m_form;
    class PaintCount : public QObject
    {
    public:
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    f.Label3->installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    for (int i = 1000; i < 3000; ++i) { // one number of digits: the label keeps its size
        f.showCount(QString::number(i));
        QCOMPARE(f.Label3->text(), QString::number(i));
        QCoreApplication::processEvents();
    }
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(counter.paints <= elapsed / 50 + 3,
             qPrintable(QString("%1 paints in %2 ms").arg(counter.paints).arg(elapsed)));
    // A count held back is painted once the interval has passed, and fits the label.
    counter.paints = 0;
    f.showCount("3000");
    QTRY_VERIFY(counter.paints > 0);
    QCOMPARE(f.Label3->size(), f.Label3->sizeHint());
}

void TestListings::yieldGate_data()
{
    // Clock readings in microseconds after the run's start, one per yield;
    // which of them take their pass; whether the run's end owes one.
    QTest::addColumn<QList<int>>("yieldsAt");
    QTest::addColumn<QList<bool>>("passes");
    QTest::addColumn<bool>("owedAtEnd");
    QTest::newRow("one pass a millisecond")
        << QList<int>{999, 1000, 1500, 1999, 2000} << QList<bool>{false, true, false, false, true}
        << false;
    QTest::newRow("a long entry passes at once") << QList<int>{5000} << QList<bool>{true} << false;
    QTest::newRow("the last yield held back")
        << QList<int>{1000, 1200} << QList<bool>{true, false} << true;
    QTest::newRow("no yield at all") << QList<int>{} << QList<bool>{} << false;
}

void TestListings::yieldGate()
{
    QFETCH(QList<int>, yieldsAt);
    QFETCH(QList<bool>, passes);
    QFETCH(bool, owedAtEnd);
    fakeNow = 0;
    YieldGate gate(ListingRun::kYieldInterval, fakeClock);
    QList<bool> passed;
    for (int at : yieldsAt) {
        fakeNow = qint64(at) * 1000;
        passed.append(gate.passDue());
    }
    QCOMPARE(passed, passes);
    QCOMPARE(gate.owesPass(), owedAtEnd);
    QVERIFY(!gate.owesPass()); // owed once
}

void TestListings::heldBackYieldTakenAtTheEnd_data()
{
    QTest::addColumn<bool>("tree");
    QTest::newRow("contents") << false;
    QTest::newRow("tree") << true;
}

void TestListings::heldBackYieldTakenAtTheEnd()
{
    QFETCH(bool, tree);
    TForm1 &f = *m_form;
    // No yield of the walk is due: only its end takes a pass.
    ListingRun::setYieldInterval(std::numeric_limits<qint64>::max());
    bool watchdogOn = false;
    QString caption;
    QString window;
    AtYields firstPass([&](int) {
        watchdogOn = f.Timer1->isActive();
        caption = f.Label3->text();
        window = f.Memo1->text();
        return false;
    });

    (tree ? f.Button12 : f.Button11)->click();

    // Taken before the watchdog goes off, with the count exact and, in the
    // tree run, the lines not yet in the window.
    QVERIFY(watchdogOn);
    QCOMPARE(caption, QStringLiteral("4"));
    if (tree)
        QCOMPARE(window, talvex::treeWaitNotice().join('\n') + '\n');
    else
        QVERIFY(window.contains(QStringLiteral("p2.mp3")));
}

TALVEX_TEST_MAIN(TestListings)
#include "tst_listings.moc"
