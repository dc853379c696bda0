/*
 * Qt Test GUI tests of TForm1's two ways of taking file names: picking them in the open-file
 * dialog through Button10Click, and dropping files onto the window. Each test gets a fixture
 * folder Musik with a.txt, b.txt and c.mp3 as the current folder, and a pause hook that records
 * each requested pause length in m_pauses. A modal dialog is answered by a callback registered
 * before the call that opens it, because that call blocks until the dialog closes. Drags are built
 * by dragAndDrop and sent to the form's window handle. Results are read from Memo1's text and the
 * global MemoMouseY.
 */
#include "app/FolderWidgets.h"
#include "app/Unit1.h"
#include "platform/CurrentFolder.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/TextWindow.h"
#include "support/Fixture.h"
#include "support/Form1Fixture.h"
#include "support/ModalDialog.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

using namespace talvex;

namespace {

bool onTop(const QWidget &window)
{
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Counts the changes of stacking style the window is shown with.
class StyleChanges : public QObject
{
public:
    // Takes the on-top state the window has now, so only later changes are counted.
    explicit StyleChanges(QWidget *window) : m_window(window), m_onTop(onTop(*window))
    {
        // Changing window flags hides the widget, so each change of stacking style shows up as a
        // new Show event.
        window->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Counts a Show only when the on-top flag differs from the one last seen, then keeps the
        // new state.
        if (event->type() == QEvent::Show && onTop(*m_window) != m_onTop) {
            m_onTop = !m_onTop;
            ++count;
        }
        // Returning false lets every event go on to the window.
        return false;
    }

private:
    QWidget *m_window;
    bool m_onTop;
};

QUrl fileUrl(const QByteArray &path)
{
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
}

// Answers the open-file dialog as soon as it is up.
void whenFileDialogShows(std::function<void(QFileDialog *)> answer)
{
    whenModalDialogShows<QFileDialog>(std::move(answer));
}

// Picks files by typing their full paths into the dialog's name line, quoted.
void pickFiles(QFileDialog *dialog, const QByteArrayList &paths)
{
    // Each path is put in double quotes and the paths are joined by spaces, the form in which the
    // file dialog's name line takes several files.
    QStringList quoted;
    for (const QByteArray &path : paths)
        quoted.append('"' + QFile::decodeName(path) + '"');
    dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(quoted.join(' '));
    // QFileDialog hides accept(); the dialog's own one runs through the base.
    static_cast<QDialog *>(dialog)->accept();
}

// The names the dialog lists in its folder, once they are the expected ones.
// The folder is read in the background and the name filter applied after
// that, so the list passes through other states on the way; after the wait
// it is compared as it stands.
QStringList listedFiles(QFileDialog *dialog, const QStringList &expected)
{
    const auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
    const auto *model = dialog->findChild<QFileSystemModel *>();
    QStringList names;
    // The result of the wait is ignored: after 20000 ms the list is returned as it is, and the
    // caller's comparison reports any mismatch.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            names.clear();
            const QModelIndex root = view->rootIndex();
            // Rows under the view's root index are the entries of the folder the dialog shows.
            for (int row = 0; row < model->rowCount(root); ++row)
                names.append(model->fileName(model->index(row, 0, root)));
            names.sort();
            return names == expected;
        },
        20000));
    return names;
}

} // namespace

class TestForm1Input : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pickSuspendsStacking_data();
    void pickSuspendsStacking();
    void pickDialogSettings_data();
    void pickDialogSettings();
    void pickedNames_data();
    void pickedNames();
    void noDialogBeforeItIsNeeded();

    void dropAtStartGivesNames();
    void dropFormFollowsLastMouseOverTextWindow_data();
    void dropFormFollowsLastMouseOverTextWindow();
    void dropOnControlThatTakesDropsOfItsOwn();
    void noDropsAfterTheCloseSequence();
    void droppedItems_data();
    void droppedItems();
    void mouseMoveOverTextWindow();

private:
    // Drags the URLs in over the given points of the window and drops them at the last.
    void dragAndDrop(const QList<QUrl> &urls, const QList<QPoint> &points, bool taken = true);
    // A point at x 40 and the given y inside Memo1, mapped to form coordinates because the drag
    // events are sent to the window.
    QPoint memoPoint(int y) const { return m_form->Memo1->mapTo(m_form.get(), QPoint(40, y)); }

    std::unique_ptr<FolderFixture> m_fx;
    std::unique_ptr<TForm1> m_form;
    QByteArray m_startFolder;
    // Lengths of the pauses the form asked for, filled by the pause hook set in init.
    QList<int> m_pauses;
};

void TestForm1Input::init()
{
    m_startFolder = talvex::currentFolder();
    m_fx = std::make_unique<FolderFixture>();
    m_fx->folder("Musik");
    m_fx->file("Musik/a.txt");
    m_fx->file("Musik/b.txt");
    m_fx->file("Musik/c.mp3");
    QVERIFY(talvex::setCurrentFolder(m_fx->path("Musik"), nullptr));
    m_pauses.clear();
    // Set before the form is made, so every pause the form asks for is recorded.
    talvex::setPauseForTesting([this](int milliseconds) { m_pauses.append(milliseconds); });
    m_form = shownForm1();
    QVERIFY(m_form);
}

void TestForm1Input::cleanup()
{
    m_form.reset();
    // Cleared only after the form is gone.
    talvex::setPauseForTesting({});
    QVERIFY(talvex::setCurrentFolder(m_startFolder, nullptr));
    m_fx.reset();
}

void TestForm1Input::pickSuspendsStacking_data()
{
    QTest::addColumn<bool>("onTopBefore");
    QTest::addColumn<bool>("accept");
    QTest::newRow("on top, accepted") << true << true;
    QTest::newRow("on top, cancelled") << true << false;
    QTest::newRow("normal, accepted") << false << true;
    QTest::newRow("normal, cancelled") << false << false;
}

void TestForm1Input::pickSuspendsStacking()
{
    QFETCH(bool, onTopBefore);
    QFETCH(bool, accept);
    TForm1 &f = *m_form;
    f.CheckBox4->setChecked(onTopBefore);
    QCOMPARE(onTop(f), onTopBefore);
    // Pauses from ticking CheckBox4 above are dropped, so only those around the dialog are
    // counted.
    m_pauses.clear();
    f.Memo1->setText(QStringLiteral("alt"));

    const StyleChanges styleChanges(&f);
    bool onTopDuringDialog = true;
    bool boxDuringDialog = true;
    whenFileDialogShows([&](QFileDialog *dialog) {
        onTopDuringDialog = onTop(f);
        boxDuringDialog = f.CheckBox4->isChecked();
        if (accept)
            pickFiles(dialog, {m_fx->path("Musik/a.txt")});
        else
            dialog->reject();
    });
    f.Button10Click();

    // While the dialog is up, the form is never on top and the box is unticked, whatever the state
    // before.
    QVERIFY(!onTopDuringDialog);
    QVERIFY(!boxDuringDialog);
    // From on top: two pauses and two style changes, one to take the window off the top and one to
    // put it back; from normal stacking, none.
    QCOMPARE(m_pauses.size(), onTopBefore ? 2 : 0);
    QCOMPARE(styleChanges.count, onTopBefore ? 2 : 0);
    QCOMPARE(onTop(f), onTopBefore);
    QCOMPARE(f.CheckBox4->isChecked(), onTopBefore);
    QVERIFY(f.isVisible());
    // Cancel leaves the text alone, though "Fenster löschen" is ticked.
    QCOMPARE(f.Memo1->text(), accept ? QStringLiteral("\na.txt\n") : QStringLiteral("alt"));
}

void TestForm1Input::pickDialogSettings_data()
{
    // previousMask rows run a cancelled pick first with that mask, to show that it does not carry
    // over into the next dialog.
    QTest::addColumn<QString>("previousMask");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("listed");
    const QStringList all = {"a.txt", "b.txt", "c.mp3"};
    QTest::newRow("mask") << ""
                          << "*.txt" << QStringList{"*.txt"} << QStringList{"a.txt", "b.txt"};
    QTest::newRow("mask in other case") << ""
                                        << "*.MP3" << QStringList{"*.MP3"} << QStringList{"c.mp3"};
    QTest::newRow("no mask") << ""
                             << "" << QStringList{} << all;
    QTest::newRow("no mask after a mask") << "*.mp3"
                                          << "" << QStringList{} << all;
}

void TestForm1Input::pickDialogSettings()
{
    QFETCH(QString, previousMask);
    QFETCH(QString, mask);
    QFETCH(QStringList, filters);
    QFETCH(QStringList, listed);
    TForm1 &f = *m_form;
    if (!previousMask.isEmpty()) {
        f.ComboBox1->setCurrentText(previousMask);
        whenFileDialogShows([](QFileDialog *dialog) { dialog->reject(); });
        f.Button10Click();
    }
    f.ComboBox1->setCurrentText(mask);
    QString title;
    QStringList nameFilters;
    QString initialName;
    QStringList shown;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    whenFileDialogShows([&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        nameFilters = dialog->nameFilters();
        initialName = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        mode = dialog->fileMode();
        shown = listedFiles(dialog, listed);
        dialog->reject();
    });
    f.Button10Click();
    QCOMPARE(title, QStringLiteral("Bitte Dateinamen auswählen "));
    if (!filters.isEmpty())
        QCOMPARE(nameFilters, filters);
    else
        QVERIFY(nameFilters.isEmpty() || nameFilters == QStringList{"*"});
    // The dialog's name line starts out holding the mask text.
    QCOMPARE(initialName, mask);
    // The dialog takes only files that already exist, and more than one at a time.
    QCOMPARE(mode, QFileDialog::ExistingFiles);
    QCOMPARE(shown, listed);
}

void TestForm1Input::pickedNames_data()
{
    // perLine drives CheckBox1: one name per line, or all on one line, each followed by " ; ".
    QTest::addColumn<bool>("perLine");
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<bool>("selectAfter");
    QTest::addColumn<QString>("text");
    QTest::newRow("per line, cleared") << true << true << false << "\na.txt\nc.mp3\n";
    QTest::newRow("one line, cleared") << false << true << false << "\na.txt ; c.mp3 ; \n";
    QTest::newRow("per line, appended, selected")
        << true << false << true << "alt\n\na.txt\nc.mp3\n";
    // Appended output keeps "alt" and then starts with an empty line before the names.
    QTest::newRow("one line, appended") << false << false << false << "alt\n\na.txt ; c.mp3 ; \n";
}

void TestForm1Input::pickedNames()
{
    QFETCH(bool, perLine);
    QFETCH(bool, clearFirst);
    QFETCH(bool, selectAfter);
    QFETCH(QString, text);
    TForm1 &f = *m_form;
    f.CheckBox1->setChecked(perLine);
    f.CheckBox2->setChecked(clearFirst);
    f.CheckBox3->setChecked(selectAfter);
    f.Memo1->setText(QStringLiteral("alt"));
    whenFileDialogShows([this](QFileDialog *dialog) {
        pickFiles(dialog, {m_fx->path("Musik/a.txt"), m_fx->path("Musik/c.mp3")});
    });
    f.Button10Click();
    QCOMPARE(f.Memo1->text(), text);
    QCOMPARE(f.Memo1->hasSelectedText(), selectAfter);
}

void TestForm1Input::noDialogBeforeItIsNeeded()
{
    TForm1 &f = *m_form;
    // A file dialog reads its folder as it is made: none may exist before
    // the user asks for one.
    QVERIFY(f.findChildren<QDialog *>().isEmpty());

    // The folder list moves on before the first pick; the dialog opens where it is now.
    m_fx->folder("Musik/Neu");
    // Musik/Neu is made after the form was shown, so the dialog can only list d.txt if it reads
    // its folder when the pick starts.
    m_fx->file("Musik/Neu/d.txt");
    f.DirectoryListBox1->openFolderAt(m_fx->path("Musik/Neu"));
    QString openedIn;
    QStringList shown;
    whenFileDialogShows([&](QFileDialog *dialog) {
        openedIn = dialog->directory().canonicalPath();
        shown = listedFiles(dialog, {QStringLiteral("d.txt")});
        dialog->reject();
    });
    f.Button10Click();
    // Canonical paths are compared, so a symbolic link in the temporary folder's path does not
    // matter.
    QCOMPARE(openedIn, QFileInfo(QFile::decodeName(m_fx->path("Musik/Neu"))).canonicalFilePath());
    QCOMPARE(shown, QStringList{QStringLiteral("d.txt")});
}

void TestForm1Input::dragAndDrop(const QList<QUrl> &urls, const QList<QPoint> &points, bool taken)
{
    QMimeData mime;
    mime.setUrls(urls);
    // File managers offer the paths as plain text as well.
    QStringList paths;
    for (const QUrl &url : urls)
        paths.append(url.toLocalFile());
    // The text holds the local paths, one per line.
    mime.setText(paths.join('\n'));
    // Sent to the window as the platform sends them, so the toolkit picks the
    // control under the mouse that takes the drop.
    QWindow *window = m_form->windowHandle();
    QDragEnterEvent enter(points.first(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Enter goes to the first point, a move to every point including the first, and the drop to
    // the last; each must be accepted exactly when taken is true.
    QCoreApplication::sendEvent(window, &enter);
    QCOMPARE(enter.isAccepted(), taken);
    for (const QPoint &point : points) {
        QDragMoveEvent move(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QCOMPARE(move.isAccepted(), taken);
    }
    QDropEvent drop(points.last(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    QCOMPARE(drop.isAccepted(), taken);
}

void TestForm1Input::dropAtStartGivesNames()
{
    TForm1 &f = *m_form;
    // Options that shape the listings play no part in a drop.
    f.CheckBox1->setChecked(false);
    f.CheckBox2->setChecked(true);
    f.CheckBox3->setChecked(true);
    f.Memo1->setText(QStringLiteral("alt"));
    const QPoint overFolderList = f.DirectoryListBox1->geometry().center();
    // Dropped over the folder list before the mouse was ever over Memo1, so MemoMouseY is still 0
    // and names are given.
    dragAndDrop({fileUrl(m_fx->path("Musik/c.mp3")), fileUrl(m_fx->path("Musik/a.txt")),
                 fileUrl(m_fx->path("Musik/b.txt"))},
                {overFolderList});
    QCOMPARE(MemoMouseY, 0);
    // The names come in drop order, appended, one per line and unselected, although CheckBox1,
    // CheckBox2 and CheckBox3 are set the other way.
    QCOMPARE(f.Memo1->text(), QStringLiteral("alt\nc.mp3\na.txt\nb.txt\n"));
    QVERIFY(!f.Memo1->hasSelectedText());
}

void TestForm1Input::dropFormFollowsLastMouseOverTextWindow_data()
{
    QTest::addColumn<int>("lastY");
    QTest::addColumn<bool>("asName");
    QTest::newRow("upper half") << 40 << true;
    QTest::newRow("just above the middle line") << 155 << true;
    QTest::newRow("lower half") << 250 << false;
}

void TestForm1Input::dropFormFollowsLastMouseOverTextWindow()
{
    QFETCH(int, lastY);
    QFETCH(bool, asName);
    TForm1 &f = *m_form;
    // Memo1 is 312 pixels high, so its middle line is at y 156: 155 is still the upper half, and
    // 250 is the lower.
    QCOMPARE(f.Memo1->height() / 2, 156);
    const QByteArray folder = m_fx->path("Musik");
    const QByteArray file = m_fx->path("Musik/a.txt");
    // The drag crosses the text window and is dropped elsewhere: the last
    // position seen over the text window decides, not the drop point.
    dragAndDrop({fileUrl(folder), fileUrl(file)},
                {memoPoint(300 - lastY), memoPoint(lastY), f.Button12->geometry().center()});
    // The drag first passes y 300 − lastY, in the other half for 40 and 250, so only the last
    // position over Memo1 can explain the result.
    QCOMPARE(MemoMouseY, lastY);
    const QString expected =
        asName ? QStringLiteral("Musik\na.txt\n")
               : QFile::decodeName(folder) + '\n' + QFile::decodeName(file) + '\n';
    QCOMPARE(f.Memo1->text(), expected);
}

void TestForm1Input::dropOnControlThatTakesDropsOfItsOwn()
{
    TForm1 &f = *m_form;
    const QString filterBefore = f.ComboBox1->currentText();
    // The last point over Memo1 is y 250, in the lower half, so the full path is expected;
    // ComboBox1 is the control the drop ends on.
    dragAndDrop({fileUrl(m_fx->path("Musik/b.txt"))},
                {memoPoint(250), f.ComboBox1->mapTo(&f, f.ComboBox1->rect().center())});
    // The form takes the drop rather than the combo box, whose text stays the same.
    QCOMPARE(f.Memo1->text(), QFile::decodeName(m_fx->path("Musik/b.txt")) + '\n');
    QCOMPARE(f.ComboBox1->currentText(), filterBefore);
}

void TestForm1Input::noDropsAfterTheCloseSequence()
{
    TForm1 &f = *m_form;
    const QString filterBefore = f.ComboBox1->currentText();
    // A log-off that is called off after its query leaves the window running.
    QVERIFY(f.SessionEndQuery());
    const QList<QUrl> urls = {fileUrl(m_fx->path("Musik/b.txt"))};
    // From then on drops are refused, both over Memo1 and over ComboBox1, and neither changes.
    dragAndDrop(urls, {memoPoint(250)}, false);
    dragAndDrop(urls, {f.ComboBox1->mapTo(&f, f.ComboBox1->rect().center())}, false);
    QVERIFY(f.Memo1->text().isEmpty());
    QCOMPARE(f.ComboBox1->currentText(), filterBefore);
}

void TestForm1Input::droppedItems_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<int>("pathLength");
    // The name of the 300-character path is filled up to that length below.
    QTest::newRow("300 characters") << QByteArray(150, 'o') << QByteArray() << QString() << 300;
    // A byte that is not valid UTF-8 is shown as the replacement character, and a newline in a
    // name is shown as '?'.
    QTest::newRow("not UTF-8") << QByteArray() << QByteArray("K\xf6ln.mp3")
                               << QString::fromUtf8("K\uFFFDln.mp3") << 0;
    QTest::newRow("newline") << QByteArray() << QByteArray("zwei\nZeilen")
                             << QStringLiteral("zwei?Zeilen") << 0;
}

void TestForm1Input::droppedItems()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    QFETCH(QString, shownName);
    QFETCH(int, pathLength);
    TForm1 &f = *m_form;
    QByteArray relative;
    if (!folder.isEmpty()) {
        m_fx->folder(folder);
        relative = folder + '/';
    }
    if (pathLength > 0) {
        // The name's length is 300 minus the length of the folder's path with its trailing '/';
        // for example, a 200-byte folder path gives a 100-character name.
        name = QByteArray(pathLength - m_fx->path(relative).size(), 'x');
        shownName = QString::fromLatin1(name);
    }
    m_fx->file(relative + name);
    const QByteArray path = m_fx->path(relative + name);
    if (pathLength > 0)
        QCOMPARE(path.size(), pathLength);
    const QString shownPath = QFile::decodeName(m_fx->path(relative)) + shownName;

    // The first drop at y 20 (upper half) adds the bare name and the second at y 280 (lower half)
    // adds the full path, in that order.
    dragAndDrop({fileUrl(path)}, {memoPoint(20)});
    dragAndDrop({fileUrl(path)}, {memoPoint(280)});
    QCOMPARE(f.Memo1->text(), shownName + '\n' + shownPath + '\n');
    // The temporary folder's clean-up cannot remove a name that is not UTF-8.
    ::unlink(path.constData());
}

void TestForm1Input::mouseMoveOverTextWindow()
{
    TForm1 &f = *m_form;
    QWidget *viewport = f.Memo1->viewport();
    const QPoint point(30, 200);
    // Moving over the viewport stores a y in Memo1's own coordinates, not the viewport's;
    // QTRY_COMPARE waits for the move to be delivered.
    QTest::mouseMove(viewport, point);
    QTRY_COMPARE(MemoMouseY, viewport->mapTo(f.Memo1, point).y());
}

// The .moc include below is needed because the Q_OBJECT test class is declared in this .cpp file.
TALVEX_TEST_MAIN(TestForm1Input)

#include "tst_form1input.moc"
