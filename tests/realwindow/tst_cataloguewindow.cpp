// "Katalog speichern …" in the main window on its own Xvfb: a right click on
// the folder list, the menu, the real file dialog, the run under the stop
// label, Escape and the watchdog, and the file that is written whole or not
// at all.

#include "app/FolderWidgets.h"
#include "app/ListingRun.h"
#include "app/Unit1.h"
#include "platform/widgets/ClickLabel.h"
#include "support/Fixture.h"
#include "support/Form1Fixture.h"
#include "support/ModalDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/SmallDisk.h"
#include "support/TestMain.h"
#include "support/XvfbServer.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace talvex;

namespace {

QByteArray readFile(const QByteArray &path)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(not readable)");
}

bool writeFile(const QByteArray &path, const QByteArray &bytes)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList namesIn(const QByteArray &folder)
{
    return QDir(QFile::decodeName(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Music to list and text to leave out, in folders enough for a run to be
// stopped on its way.
void makeTree(const FolderFixture &fx, const QByteArray &under, int folders)
{
    for (int i = 0; i < folders; ++i) {
        const QByteArray folder = under + "Album " + QByteArray::number(i);
        fx.folder(folder);
        fx.file(folder + "/Lied für Köln.mp3");
        fx.file(folder + "/liesmich.txt");
    }
}

// Right-clicks the folder list, picks "Katalog speichern …" in its menu and
// answers the file dialog with a file type and a name as the user types it.
void saveCatalogueAs(TForm1 &f, const QString &nameFilter, const QString &fileName)
{
    auto *menuPoll = new QTimer;
    QObject::connect(menuPoll, &QTimer::timeout, [menuPoll] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        menuPoll->stop();
        menuPoll->deleteLater();
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("Katalog speichern …"))
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    menuPoll->start(10);
    whenModalDialogShows<QFileDialog>([nameFilter, fileName](QFileDialog *dialog) {
        // The file type picked with the keys, as a user picks it.
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QTest::keyClick(types, Qt::Key_Home);
        for (int i = 0; i < types->count() && types->currentText() != nameFilter; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(fileName);
        // The toolkit's own question before it overwrites a file: yes. Asked
        // only when the file is there, so it is waited for only while the file
        // dialog lives.
        whenModalDialogShows<QMessageBox>(
            [](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); }, dialog);
        // QFileDialog hides accept(); the dialog's own one runs through the base.
        static_cast<QDialog *>(dialog)->accept();
    });
    // Through the window, as the X server's events come: the toolkit makes the
    // context-menu request of the right button from them.
    const QPoint onList = f.DirectoryListBox1->viewport()->mapTo(&f, QPoint(20, 20));
    QTest::mouseClick(f.windowHandle(), Qt::RightButton, {}, onList);
}

// A check run at the first pass over the events the catalogue's walk takes
// after it has counted names; then not again.
void duringTheWalk(const std::function<void()> &check)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, check] {
        if (!ListingRun::current() || NameCount == 0)
            return;
        poll->stop();
        poll->deleteLater();
        check();
    });
    poll->start(0);
}

} // namespace

class TestCatalogueWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void writesTheChosenFormat_data();
    void writesTheChosenFormat();
    void stopLeavesNoFile_data();
    void stopLeavesNoFile();
    void failureLeavesOldFile_data();
    void failureLeavesOldFile();

private:
    std::unique_ptr<TForm1> m_form;
};

void TestCatalogueWindow::init()
{
    m_form = shownForm1();
    QVERIFY(m_form);
    ListingRun::setYieldInterval(0);
}

void TestCatalogueWindow::cleanup()
{
    ListingRun::setYieldInterval(ListingRun::kYieldInterval);
    m_form.reset();
}

void TestCatalogueWindow::writesTheChosenFormat_data()
{
    QTest::addColumn<QString>("nameFilter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("begins");
    const QString music = QStringLiteral("*.mp3");
    QTest::newRow("text") << "Textdatei (*.txt)"
                          << "katalog" << music << "katalog.txt" << QByteArray("\nOrdnername=   ");
    QTest::newRow("CSV") << "CSV-Tabelle (*.csv)"
                         << "katalog" << music << "katalog.csv" << QByteArray("\xef\xbb\xbf");
    QTest::newRow("JSON") << "JSON-Datei (*.json)"
                          << "katalog" << music << "katalog.json" << QByteArray("{");
    QTest::newRow("HTML") << "HTML-Seite (*.html)"
                          << "katalog" << music << "katalog.html" << QByteArray("<!DOCTYPE html>");
    QTest::newRow("Markdown") << "Markdown-Text (*.md)"
                              << "katalog" << music << "katalog.md" << QByteArray("#");
    QTest::newRow("the suffix typed beats the file type")
        << "Textdatei (*.txt)"
        << "katalog.csv" << music << "katalog.csv" << QByteArray("\xef\xbb\xbf");
    // Hidden files are listed too, but not the one being written.
    QTest::newRow("every file") << "CSV-Tabelle (*.csv)"
                                << "katalog"
                                << "*"
                                << "katalog.csv" << QByteArray("\xef\xbb\xbf");
}

// The open folder's tree with the filter box's mask, in the format of the
// file type or of the suffix typed, saved inside the tree it lists: the file
// being written is no part of it.
void TestCatalogueWindow::writesTheChosenFormat()
{
    QFETCH(QString, nameFilter);
    QFETCH(QString, typed);
    QFETCH(QString, mask);
    QFETCH(QString, written);
    QFETCH(QByteArray, begins);
    ScriptedDialogs dialogs;
    TForm1 &f = *m_form;
    FolderFixture fx;
    makeTree(fx, "", 3);
    f.DirectoryListBox1->openFolderAt(fx.root());
    f.ComboBox1->setEditText(mask);

    saveCatalogueAs(f, nameFilter, QFile::decodeName(fx.path(typed.toUtf8())));

    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.value(0).text));
    QCOMPARE(namesIn(fx.root()), QStringList({"Album 0", "Album 1", "Album 2", written}));
    const QByteArray catalogue = readFile(fx.path(written.toUtf8()));
    QVERIFY2(catalogue.startsWith(begins), catalogue.left(200).constData());
    QCOMPARE(catalogue.count("Lied für Köln.mp3"), qsizetype(3));
    QCOMPARE(catalogue.count("liesmich.txt"), qsizetype(mask == QLatin1String("*") ? 3 : 0));
    QVERIFY(!catalogue.contains(".talvex-"));
    if (written.endsWith(QLatin1String(".json")))
        QVERIFY(!QJsonDocument::fromJson(catalogue).isNull());
    QCOMPARE(f.Label3->text(), QString::number(NameCount));
    QVERIFY(f.ActionCatalogue->isEnabled());
}

enum class StopBy { Label, Escape, Watchdog };
Q_DECLARE_METATYPE(StopBy)

void TestCatalogueWindow::stopLeavesNoFile_data()
{
    QTest::addColumn<StopBy>("stopBy");
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<QString>("why");
    QTest::newRow("stop label, over a file")
        << StopBy::Label << true << "Der Katalog wurde abgebrochen.";
    QTest::newRow("stop label, new name")
        << StopBy::Label << false << "Der Katalog wurde abgebrochen.";
    QTest::newRow("Escape") << StopBy::Escape << true << "Der Katalog wurde abgebrochen.";
    QTest::newRow("watchdog") << StopBy::Watchdog << true
                              << "Die Programmkontrolle hat den Katalog abgebrochen.";
}

// A stopped catalogue is no catalogue: the old file as it was, or still none,
// nothing left beside it, and a German message that says so. During the run
// the command is off, the stop label green; afterwards red, the command on.
void TestCatalogueWindow::stopLeavesNoFile()
{
    QFETCH(StopBy, stopBy);
    QFETCH(bool, oldFile);
    QFETCH(QString, why);
    ScriptedDialogs dialogs;
    TForm1 &f = *m_form;
    FolderFixture fx;
    fx.folder("Musik");
    makeTree(fx, "Musik/", 40);
    fx.folder("Ziel");
    const QByteArray target = fx.path("Ziel/katalog.txt");
    if (oldFile)
        QVERIFY(writeFile(target, "alter Katalog\n"));
    f.DirectoryListBox1->openFolderAt(fx.path("Musik"));

    bool offDuringRun = false;
    duringTheWalk([&] {
        offDuringRun = !f.ActionCatalogue->isEnabled() &&
                       f.Label4->palette().color(QPalette::Window) == StopLabelRunning;
        switch (stopBy) {
        case StopBy::Label:
            QTest::mouseClick(f.Label4, Qt::LeftButton);
            break;
        case StopBy::Escape:
            // Where the focus is, as the user presses it.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f,
                            Qt::Key_Escape);
            break;
        case StopBy::Watchdog:
            // Two ticks with no name counted between them.
            f.Timer1Timer();
            f.Timer1Timer();
            break;
        }
    });
    saveCatalogueAs(f, QStringLiteral("Textdatei (*.txt)"), QFile::decodeName(target));

    QVERIFY(offDuringRun);
    QCOMPARE(namesIn(fx.path("Ziel")), oldFile ? QStringList{"katalog.txt"} : QStringList{});
    if (oldFile)
        QCOMPARE(readFile(target), QByteArray("alter Katalog\n"));
    QCOMPARE(dialogs.shown.size(), qsizetype(1));
    QCOMPARE(dialogs.shown[0].kind, DialogKind::Information);
    QVERIFY2(dialogs.shown[0].text.contains(why), qPrintable(dialogs.shown[0].text));
    QVERIFY(dialogs.shown[0].text.contains(QFile::decodeName(target)));
    QVERIFY(f.ActionCatalogue->isEnabled());
    QCOMPARE(f.Label4->palette().color(QPalette::Window), StopLabelStopped);
    QVERIFY(!f.Timer1->isActive());
}

void TestCatalogueWindow::failureLeavesOldFile_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("the disk is full") << true;
    QTest::newRow("a file with a second name, refused before it") << false;
}

// The text window's save rules: the old file untouched, the system's reason
// (or why it is refused) named with the file. The catalogue is bigger than
// the file's write buffer, so the disk is found full while the walk goes on.
void TestCatalogueWindow::failureLeavesOldFile()
{
    QFETCH(bool, fullDisk);
    ScriptedDialogs dialogs;
    TForm1 &f = *m_form;
    FolderFixture fx;
    fx.folder("Musik");
    const int folders = 1000;
    makeTree(fx, "Musik/", folders);
    std::optional<SmallDisk> disk;
    if (fullDisk) {
        disk.emplace(fx.path("klein"), 64);
        SKIP_WITHOUT_SMALL_DISK(*disk);
    } else {
        fx.folder("klein");
    }
    const QByteArray target = fx.path("klein/katalog.txt");
    QVERIFY(writeFile(target, "alter Katalog\n"));
    if (fullDisk)
        QVERIFY(disk->fillLeaving(8192));
    else
        QVERIFY(::link(target.constData(), fx.path("klein/zweiter Name").constData()) == 0);
    const QStringList namesBefore = namesIn(fx.path("klein"));
    f.DirectoryListBox1->openFolderAt(fx.path("Musik"));

    saveCatalogueAs(f, QStringLiteral("Textdatei (*.txt)"), QFile::decodeName(target));

    QCOMPARE(readFile(target), QByteArray("alter Katalog\n"));
    QCOMPARE(namesIn(fx.path("klein")), namesBefore);
    QCOMPARE(dialogs.shown.size(), qsizetype(1));
    const QString message = dialogs.shown[0].text;
    QVERIFY(message.contains(QFile::decodeName(target)));
    QVERIFY2(message.contains(fullDisk ? QString::fromLocal8Bit(strerror(ENOSPC))
                                       : QStringLiteral("harte Verknüpfungen")),
             qPrintable(message));
    QVERIFY(
        message.contains(QStringLiteral("Eine vorhandene Datei dieses Namens ist unverändert.")));
    // Refused before the walk, nothing was counted; a disk found full ends
    // the walk, long before its last folder.
    if (fullDisk)
        QVERIFY2(NameCount < 2 * folders, qPrintable(QString::number(NameCount)));
    else
        QCOMPARE(NameCount, 0);
}

int main(int argc, char *argv[])
{
    XvfbServer xvfb;
    if (!xvfb.startForThisProcess(TALVEX_XVFB_LOG))
        return 1;
    return talvex::runTest<TestCatalogueWindow>(argc, argv);
}

#include "tst_cataloguewindow.moc"
