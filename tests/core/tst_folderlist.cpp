/*
 * Tests the functions behind the folder list. folderListEntries turns an open folder into the path
 * from the volume root down to it, followed by its subfolders sorted for a locale. folderNameLines
 * and namePart derive folder names from the entries' texts. volumesFromMountInfo and volumeRootOf
 * read the volume roots from a mount table and find the root that holds a path. The filesystem
 * tests use a FolderFixture whose root also serves as the volume root.
 */
#include "listing/FolderList.h"
#include "listing/FolderNames.h"
#include "platform/NameText.h"
#include "platform/Volumes.h"
#include "support/Fixture.h"

#include <QTest>

using namespace talvex;

namespace {

// Keeps the entries' display texts in order so that a whole list can be compared at once.
QStringList texts(const std::vector<FolderListEntry> &entries)
{
    QStringList result;
    for (const FolderListEntry &entry : entries)
        result.append(entry.text);
    return result;
}

// The German locale fixes the sort order of the umlauts in subfoldersSortedByLocaleIgnoringCase.
const QLocale german(QLocale::German, QLocale::Germany);

} // namespace

class TestFolderList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void volumeRootShowsItsSubfolders();
    void nestedFolderShowsPathThenSubfolders();
    void onlyVisibleFoldersAreEntries();
    void subfoldersSortedByLocaleIgnoringCase();
    void namePart_data();
    void namePart();
    void folderNamesLeaveOutRootAndEmptyNames();
    void volumesFromMountTable();
    void volumeRootOfPath_data();
    void volumeRootOfPath();
};

void TestFolderList::volumeRootShowsItsSubfolders()
{
    FolderFixture fx;
    fx.folder("Pop");
    fx.folder("Jazz");
    // When the open folder is the volume root itself, the root's path text is the only path entry,
    // and the sorted subfolders follow it.
    const std::vector<FolderListEntry> entries = folderListEntries(fx.root(), fx.root(), german);
    QCOMPARE(texts(entries), (QStringList{QFile::decodeName(fx.root()), "Jazz", "Pop"}));
    QCOMPARE(entries[0].path, fx.root());
    QCOMPARE(entries[1].path, fx.path("Jazz"));
}

void TestFolderList::nestedFolderShowsPathThenSubfolders()
{
    FolderFixture fx;
    fx.folder("Daten");
    fx.folder("Daten/Musik");
    fx.folder("Daten/Musik/Pop");
    fx.folder("Daten/Musik/Jazz");
    const std::vector<FolderListEntry> entries =
        folderListEntries(fx.path("Daten/Musik"), fx.root(), german);
    // Entry 0 is the volume root, so mid(1) leaves the folders on the way down, then the open
    // folder's subfolders.
    QCOMPARE(texts(entries).mid(1), (QStringList{"Daten", "Musik", "Jazz", "Pop"}));
    QCOMPARE(entries[1].path, fx.path("Daten"));
    QCOMPARE(entries[2].path, fx.path("Daten/Musik"));
    QCOMPARE(entries[3].path, fx.path("Daten/Musik/Jazz"));
    // The example of the folder names listing: everything but the root.
    QCOMPARE(folderNameLines(texts(entries)), (QStringList{"Daten", "Musik", "Jazz", "Pop"}));
}

void TestFolderList::onlyVisibleFoldersAreEntries()
{
    FolderFixture fx;
    fx.folder("sichtbar");
    fx.folder(".versteckt");
    fx.file("datei.txt");
    fx.file(".auch-datei");
    fx.link("verweis", "sichtbar");
    fx.link("kaputt", "gibt-es-nicht");
    // The hidden folder, both files and the broken link are left out, while the link to a folder
    // is listed as a folder.
    QCOMPARE(texts(folderListEntries(fx.root(), fx.root(), german)).mid(1),
             (QStringList{"sichtbar", "verweis"}));
}

void TestFolderList::subfoldersSortedByLocaleIgnoringCase()
{
    FolderFixture fx;
    for (const char *name : {"zebra", "Öl", "Ober", "apfel", "Äpfel", "Z", "Bach", "ast"})
        fx.folder(name);
    // Case is ignored and each umlaut sorts beside its base letter, so "apfel", "Äpfel" and "ast"
    // come in that order.
    QCOMPARE(texts(folderListEntries(fx.root(), fx.root(), german)).mid(1),
             (QStringList{"apfel", "Äpfel", "ast", "Bach", "Ober", "Öl", "Z", "zebra"}));
}

void TestFolderList::namePart_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bare name") << "Musik"
                               << "Musik";
    QTest::newRow("after the last slash") << "/home/anna/Musik"
                                          << "Musik";
    QTest::newRow("ends in a slash") << "/home/anna/"
                                     << "";
    QTest::newRow("root") << "/"
                          << "";
    // Only "/" separates names, so a path written with "\" and ":" comes back whole.
    QTest::newRow("backslash and colon are ordinary") << "C:\\Daten"
                                                      << "C:\\Daten";
    // A heading line from the contents listing ends in " /", so its name part is empty.
    QTest::newRow("heading end kept") << "Jazz /"
                                      << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestFolderList::namePart()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(talvex::namePart(path), expected);
}

void TestFolderList::folderNamesLeaveOutRootAndEmptyNames()
{
    // The root entry alone gives no lines. The first entry is dropped here, and so is the empty
    // name.
    QCOMPARE(folderNameLines({"/"}), QStringList{});
    QCOMPARE(folderNameLines({"/media/usb", "Fotos", "", "2003"}), (QStringList{"Fotos", "2003"}));
}

void TestFolderList::volumesFromMountTable()
{
    // The lines follow the /proc/self/mountinfo layout: the fifth field is the mount point, and
    // the file system type comes after " - ".
    const QByteArray table =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
        "24 22 0:22 / /run rw,nosuid shared:2 - tmpfs tmpfs rw\n"
        "25 22 8:17 / /media/anna/USB\\040Stick rw shared:3 - vfat /dev/sdb1 rw\n"
        "26 22 0:50 / /mnt/archiv rw shared:4 - nfs4 server:/archiv rw\n"
        "27 22 8:1 /home /home rw shared:1 - ext4 /dev/sda1 rw\n"
        "28 27 8:1 /home /home rw shared:1 - ext4 /dev/sda1 rw\n";
    // proc and tmpfs are left out, "\040" in a mount point becomes a space, and the second mount
    // on /home gives no second entry.
    QCOMPARE(volumesFromMountInfo(table),
             (QList<QByteArray>{"/", "/media/anna/USB Stick", "/mnt/archiv", "/home"}));
}

void TestFolderList::volumeRootOfPath_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("on the root volume") << QByteArray("/srv/daten") << QByteArray("/");
    QTest::newRow("the volume root itself") << QByteArray("/home") << QByteArray("/home");
    // The longest volume root that is the path itself or one of its parents wins, so
    // "/home/anna/usb" beats "/home" and "/".
    QTest::newRow("deepest volume wins")
        << QByteArray("/home/anna/usb/x") << QByteArray("/home/anna/usb");
    // A parent has to end at a "/", so "/home" is not taken for "/homework".
    QTest::newRow("a prefix of a name is no parent") << QByteArray("/homework") << QByteArray("/");
}

void TestFolderList::volumeRootOfPath()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, expected);
    QCOMPARE(volumeRootOf(path, {"/", "/home", "/home/anna/usb"}), expected);
}

QTEST_GUILESS_MAIN(TestFolderList)
#include "tst_folderlist.moc"
