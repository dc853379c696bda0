// The window and talvex-list list the same folder alike, byte for byte.
#include "app/FolderWidgets.h"
#include "app/ListingRun.h"
#include "app/Unit1.h"
#include "platform/CurrentFolder.h"
#include "platform/widgets/TextWindow.h"
#include "support/Fixture.h"
#include "support/Form1Fixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>

using namespace talvex;

class TestWindowAndList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameLines_data();
    void sameLines();
};

// Each row picks one of the three buttons and the settings the window reads from its checkbox and
// two combo boxes; talvex-list gets the same settings as flags.
void TestWindowAndList::sameLines_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("perLine");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("label");
    const QString label = QStringLiteral("Ordnername=   ");
    QTest::newRow("names") << "names" << true << "*" << label;
    QTest::newRow("contents, per line") << "contents" << true << "*" << label;
    QTest::newRow("contents, one line") << "contents" << false << "*" << label;
    QTest::newRow("contents, filter and label") << "contents" << true << "*.MP3"
                                                << "Ordner: ";
    QTest::newRow("tree, per line") << "tree" << true << "*" << label;
    QTest::newRow("tree, one line") << "tree" << false << "*" << label;
    // Filter and label both hold non-ASCII text, so the two sides must treat umlauts in a pattern
    // and in a heading alike.
    QTest::newRow("tree, filter and label") << "tree" << false << "?ü*"
                                            << "Ö ";
}

// Musik holds Jazz (a file and a subfolder with one), Pop (two files, one
// with umlauts), a hidden folder and a hidden file, a second way to Jazz and
// a link into /proc: each folder is listed once, /proc not at all.
void TestWindowAndList::sameLines()
{
    QFETCH(QString, command);
    QFETCH(bool, perLine);
    QFETCH(QString, filter);
    QFETCH(QString, label);
    FolderFixture fx;
    fx.folder("Daten");
    fx.folder("Daten/Musik");
    fx.folder("Daten/Musik/Jazz");
    fx.file("Daten/Musik/Jazz/a.mp3");
    fx.folder("Daten/Musik/Jazz/Live");
    fx.file("Daten/Musik/Jazz/Live/l.mp3");
    fx.folder("Daten/Musik/Pop");
    fx.file("Daten/Musik/Pop/p1.mp3");
    fx.file("Daten/Musik/Pop/Grüße aus Köln.MP3");
    fx.folder("Daten/Musik/.versteckt");
    fx.file("Daten/Musik/.versteckt/v.mp3");
    fx.file("Daten/Musik/.notiz.txt");
    fx.file("Daten/Musik/Mü.txt");
    fx.link("Daten/Musik/Zweitweg", "Jazz");
    fx.link("Daten/Musik/proc", "/proc");
    // Saved so the current folder can be set back once the window is gone and before the program
    // runs.
    const QByteArray startFolder = currentFolder();
    QVERIFY(setCurrentFolder(fx.path("Daten/Musik"), nullptr));
    // The path as the system spells it, as the program opens its start folder.
    const QByteArray folder = currentFolder();
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form =
        shownForm1([&folder](TForm1 &f) { f.DirectoryListBox1->openFolderAt(folder); });
    QVERIFY(form);
    form->CheckBox1->setChecked(perLine);
    form->CheckBox3->setChecked(false);
    form->ComboBox1->setCurrentText(filter);
    form->ComboBox2->setCurrentText(label);
    // With "alt" already in Memo1, the shown text only equals the program's output if the click
    // replaces the old text rather than adding to it.
    form->Memo1->setText("alt");

    const QHash<QString, QPushButton *> buttons{
        {"names", form->Button1}, {"contents", form->Button11}, {"tree", form->Button12}};
    // value() returns a null pointer for a command not in the map, so every row must use one of
    // these three names.
    buttons.value(command)->click();
    // Read before the form is destroyed on the next line.
    const QByteArray shown = form->Memo1->text().toUtf8();
    form.reset();
    QVERIFY(setCurrentFolder(startFolder, nullptr));

    // For "names" only the folder is passed; the other commands also get filter and label, and
    // --one-line exactly when the row's perLine is false.
    QStringList arguments{command, QString::fromUtf8(folder)};
    if (command != "names") {
        arguments << "--filter" << filter << "--label" << label;
        if (!perLine)
            arguments << "--one-line";
    }
    QProcess list;
    list.start(QStringLiteral(TALVEX_LIST), arguments);
    QVERIFY(list.waitForFinished(60000));
    QCOMPARE(list.exitStatus(), QProcess::NormalExit);
    QCOMPARE(list.exitCode(), 0);
    // Skip notices are allowed: Zweitweg leads to Jazz a second time and proc leads into the
    // kernel's file system.
    for (const QByteArray &message : list.readAllStandardError().split('\n'))
        QVERIFY2(message.isEmpty() || message.contains("übersprungen"), message.constData());
    QCOMPARE(list.readAllStandardOutput(), shown);
    // Two empty outputs would compare equal, so some listing must have been produced.
    QVERIFY(shown.size() > 20);
    QVERIFY(!shown.contains("cpuinfo"));
    // At most once rather than exactly once, since a filter such as "?ü*" may leave Live and its
    // file out altogether.
    QVERIFY(shown.count("#Live") <= 1 && shown.count("l.mp3") <= 1);
}

TALVEX_TEST_MAIN(TestWindowAndList)
#include "tst_windowandlist.moc"
