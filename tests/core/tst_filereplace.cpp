// Writing a file the user chose: what arrives, what the file stays (links,
// owner, mode), what is never touched, and a full disk.
#include "platform/FileReplace.h"
#include "platform/FileReplacement.h"
#include "support/AsOrdinaryUser.h"
#include "support/Fixture.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QTest>

#include <numeric>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

using namespace talvex;

namespace {

// The ids given to the other user's files in the owner and refusal tests.
const uid_t kNobody = 65534;
const gid_t kNogroup = 65534;

// A file that cannot be opened reads as "(not readable)", so a missing file differs from an empty
// one in every comparison.
QByteArray readFile(const QByteArray &path)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(not readable)");
}

// Returns true only if a single write took every byte and the mode was set. The chmod is needed
// because open's mode passes through the umask, which could otherwise leave 0604 or 0666 narrower.
bool writeFile(const QByteArray &path, const QByteArray &bytes, mode_t mode = 0644)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    const bool written =
        fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    if (fd >= 0)
        ::close(fd);
    return written && ::chmod(path.constData(), mode) == 0;
}

// lstat looks at a link itself, not at its target. When the entry is missing, st_mode is 0, so
// every S_IS test is false and the comparisons show the absence.
struct stat statusOf(const QByteArray &path)
{
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0)
        status.st_mode = 0;
    return status;
}

// Hidden entries are listed too, so a scratch file left beside the target, whose name starts with
// a dot, would show up.
QStringList namesIn(const QByteArray &folder)
{
    return QDir(QFile::decodeName(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Builds exactly size bytes of numbered lines that hold non-ASCII UTF-8; size 0 gives an empty
// array.
QByteArray text(int size)
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < size; ++i)
        bytes += "Zeile " + QByteArray::number(i) + " Grüße\n";
    return bytes.left(size);
}

// The failure reasons must equal this text exactly, as the C library words it.
QString systemReason(int error)
{
    return QString::fromLocal8Bit(strerror(error));
}

} // namespace

class TestFileReplace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesWholeText_data();
    void writesWholeText();
    void neverTouchesWhatIsNoRegularFile_data();
    void neverTouchesWhatIsNoRegularFile();
    void refusesLinkThatLeadsNowhere_data();
    void refusesLinkThatLeadsNowhere();
    void keepsOwnerGroupAndMode_data();
    void keepsOwnerGroupAndMode();
    void fullDiskLeavesOldFile_data();
    void fullDiskLeavesOldFile();
    void piecesArriveWhole_data();
    void piecesArriveWhole();
    void piecesUnwrittenLeaveOldFile_data();
    void piecesUnwrittenLeaveOldFile();
    void piecesRefusedWhereNoNewFileFits_data();
    void piecesRefusedWhereNoNewFileFits();
    void piecesKeepOwnerGroupAndMode();
    void piecesOnFullDiskLeaveOldFile();
};

// How the name given to replaceFile reaches the file: a new file, a plain one, one of two
// hard-linked names, a link, or a relative link to a relative link.
enum class Chosen { NewFile, OwnFile, HardLink, Link, RelativeLinkChain };
// Lets QTest data columns carry Chosen values.
Q_DECLARE_METATYPE(Chosen)

void TestFileReplace::writesWholeText_data()
{
    QTest::addColumn<Chosen>("chosen");
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray shortText = "kurz\n";
    const QByteArray longText = text(100000);
    QTest::newRow("new file") << Chosen::NewFile << QByteArray() << longText;
    QTest::newRow("own file, longer") << Chosen::OwnFile << shortText << longText;
    QTest::newRow("own file, emptied") << Chosen::OwnFile << longText << QByteArray();
    QTest::newRow("hard link, longer") << Chosen::HardLink << shortText << longText;
    QTest::newRow("hard link, shorter") << Chosen::HardLink << longText << shortText;
    QTest::newRow("link") << Chosen::Link << shortText << longText;
    QTest::newRow("relative link to a link") << Chosen::RelativeLinkChain << longText << shortText;
}

// The chosen name and every other name of the file see the whole new text; a
// link stays a link, the file keeps its mode, and nothing is left beside it.
void TestFileReplace::writesWholeText()
{
    QFETCH(Chosen, chosen);
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, bytes);
    FolderFixture fx;
    fx.folder("ziel");
    const QByteArray name = fx.path("Liste für Köln.txt");
    // In the link cases the text lives in ziel/liste.txt, and name is only the link that leads
    // there.
    const QByteArray file = chosen == Chosen::Link || chosen == Chosen::RelativeLinkChain
                                ? fx.path("ziel/liste.txt")
                                : name;
    // Old files get 0604, a mode that the umask set below would not produce for a new file, so a
    // kept mode can be told from a fresh one.
    if (chosen != Chosen::NewFile)
        QVERIFY(writeFile(file, old, 0604));
    if (chosen == Chosen::HardLink)
        QVERIFY(::link(name.constData(), fx.path("ziel/zweiter Name.txt").constData()) == 0);
    if (chosen == Chosen::Link)
        fx.link("Liste für Köln.txt", file);
    if (chosen == Chosen::RelativeLinkChain) {
        // ziel/weiter holds "liste.txt", resolved against ziel, and the chosen name holds
        // "ziel/weiter", resolved against the root.
        fx.link("ziel/weiter", "liste.txt");
        fx.link("Liste für Köln.txt", "ziel/weiter");
    }
    const struct stat before = statusOf(file);
    const QStringList namesBefore = namesIn(fx.root()) + namesIn(fx.path("ziel"));
    // With umask 027, a new file comes out 0666 & ~027 = 0640, which the mode check expects for
    // the new-file row. The old mask is restored right after the call.
    const mode_t mask = ::umask(027);

    const std::optional<ReplaceFailure> failure = replaceFile(name, bytes);

    ::umask(mask);
    QVERIFY2(!failure, failure ? qPrintable(failure->reason) : "");
    QCOMPARE(readFile(name), bytes);
    const struct stat after = statusOf(file);
    QVERIFY(S_ISREG(after.st_mode));
    // An existing file keeps 0604, although 0604 & ~027 would be 0600.
    QCOMPARE(after.st_mode & 07777, mode_t(chosen == Chosen::NewFile ? 0640 : 0604));
    switch (chosen) {
    case Chosen::HardLink:
        // The same inode with two links: the text went into the existing file, so the second name
        // sees it too.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_nlink, nlink_t(2));
        QCOMPARE(readFile(fx.path("ziel/zweiter Name.txt")), bytes);
        break;
    case Chosen::Link:
    case Chosen::RelativeLinkChain:
        // The chosen name is still a link, and the text arrived in the file at its end.
        QVERIFY(S_ISLNK(statusOf(name).st_mode));
        QCOMPARE(readFile(file), bytes);
        break;
    default:
        break;
    }
    const QStringList namesAfter = namesIn(fx.root()) + namesIn(fx.path("ziel"));
    // A new file adds only its own name. Otherwise the names are exactly those from before, so no
    // scratch or spare file remains.
    if (chosen == Chosen::NewFile)
        QCOMPARE(namesAfter, QStringList({"Liste für Köln.txt", "ziel"}));
    else
        QCOMPARE(namesAfter, namesBefore);
}

// Entries that are not regular files, either directly under the chosen name or reached through a
// link.
enum class Kind { Fifo, Device, Socket, Folder, LinkToFifo, LinkToDevice };
Q_DECLARE_METATYPE(Kind)

void TestFileReplace::neverTouchesWhatIsNoRegularFile_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("named");
    // named is the piece the reason must contain; the link rows expect a shorter piece than the
    // direct ones.
    QTest::newRow("FIFO") << Kind::Fifo << QStringLiteral("eine benannte Pipe (FIFO)");
    QTest::newRow("device like /dev/null")
        << Kind::Device << QStringLiteral("ein zeichenorientiertes Gerät");
    QTest::newRow("socket") << Kind::Socket << QStringLiteral("ein Socket");
    QTest::newRow("folder") << Kind::Folder << QStringLiteral("ein Ordner");
    QTest::newRow("link to a FIFO") << Kind::LinkToFifo << QStringLiteral("benannte Pipe");
    QTest::newRow("link to a device") << Kind::LinkToDevice << QStringLiteral("Gerät");
}

// Refused by looking at it alone: a FIFO is never opened (that would wait for
// a reader; the reader held here only keeps a faulty test from hanging), a
// device never written to, and nothing takes their place.
void TestFileReplace::neverTouchesWhatIsNoRegularFile()
{
    QFETCH(Kind, kind);
    QFETCH(QString, named);
    FolderFixture fx;
    const QByteArray name = fx.path("liste.txt");
    const QByteArray special =
        kind == Kind::LinkToFifo || kind == Kind::LinkToDevice ? fx.path("besonders") : name;
    int reader = -1;
    int socketFd = -1;
    switch (kind) {
    case Kind::Fifo:
    case Kind::LinkToFifo:
        QVERIFY(::mkfifo(special.constData(), 0666) == 0);
        // With O_NONBLOCK, the reader opens at once even though no writer exists yet.
        reader = ::open(special.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        break;
    case Kind::Device:
    case Kind::LinkToDevice:
        // A twin of /dev/null, so that a fault cannot take the real one.
        if (::mknod(special.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("making a device node needs root");
        break;
    case Kind::Socket: {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // The path must fit sun_path with room left for the terminating zero that the zeroed
        // address supplies.
        QVERIFY(size_t(special.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, special.constData(), size_t(special.size()));
        QVERIFY(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        break;
    }
    case Kind::Folder:
        fx.folder("liste.txt");
        break;
    }
    // In the link rows, the chosen name is a link to the special entry.
    if (special != name)
        fx.link("liste.txt", special);
    const struct stat before = statusOf(special);

    const std::optional<ReplaceFailure> failure = replaceFile(name, "neu\n");

    const struct stat after = statusOf(special);
    char got = 0;
    // A read returning zero bytes or fewer means nothing was written into the FIFO. Without a FIFO
    // this is simply true.
    const bool fifoEmpty = reader < 0 || ::read(reader, &got, 1) <= 0;
    if (reader >= 0)
        ::close(reader);
    if (socketFd >= 0)
        ::close(socketFd);
    QVERIFY(failure);
    QVERIFY2(failure->reason.contains(named), qPrintable(failure->reason));
    QVERIFY(failure->oldFileKept);
    // Through a link, the reason must also name the entry the link reaches.
    if (special != name)
        QVERIFY2(failure->reason.contains(QFile::decodeName(special)), qPrintable(failure->reason));
    // The same type and the same inode: the special entry was neither replaced nor changed in
    // kind.
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QVERIFY(fifoEmpty);
    // Only the entries made here remain: one, or two with the link.
    QCOMPARE(namesIn(fx.root()).size(), qsizetype(special == name ? 1 : 2));
}

void TestFileReplace::refusesLinkThatLeadsNowhere_data()
{
    // pointsTo is what the chosen link holds, and missing is the absent file at the end of the
    // chain, which the reason must quote.
    QTest::addColumn<QByteArray>("pointsTo");
    QTest::addColumn<QByteArray>("missing");
    QTest::newRow("into another folder")
        << QByteArray("anderswo/liste.txt") << QByteArray("anderswo/liste.txt");
    QTest::newRow("to a link that leads nowhere")
        << QByteArray("anderswo/weiter") << QByteArray("anderswo/fehlt.txt");
}

// The user chose a name in one folder; a new file would appear elsewhere.
void TestFileReplace::refusesLinkThatLeadsNowhere()
{
    QFETCH(QByteArray, pointsTo);
    QFETCH(QByteArray, missing);
    FolderFixture fx;
    fx.folder("anderswo");
    // In the second row, anderswo/weiter is itself a link to the missing file, so the chain has
    // two steps.
    if (pointsTo != missing)
        fx.link(pointsTo, fx.path(missing));
    fx.link("liste.txt", fx.path(pointsTo));
    const QStringList namesBefore = namesIn(fx.root()) + namesIn(fx.path("anderswo"));

    const std::optional<ReplaceFailure> failure = replaceFile(fx.path("liste.txt"), "neu\n");

    QVERIFY(failure);
    // The reason quotes the last, missing path in „…“, not the link's first target.
    QVERIFY2(
        failure->reason.contains(QStringLiteral("„%1“").arg(QFile::decodeName(fx.path(missing)))),
        qPrintable(failure->reason));
    QVERIFY(failure->oldFileKept);
    QCOMPARE(namesIn(fx.root()) + namesIn(fx.path("anderswo")), namesBefore);
    QVERIFY(S_ISLNK(statusOf(fx.path("liste.txt")).st_mode));
}

enum class Saver { Root, Nobody };
Q_DECLARE_METATYPE(Saver)

void TestFileReplace::keepsOwnerGroupAndMode_data()
{
    QTest::addColumn<Saver>("saver");
    // owner, group and mode are given to the file before saving, and folderMode decides whether
    // the saver can make new entries beside it.
    QTest::addColumn<uid_t>("owner");
    QTest::addColumn<gid_t>("group");
    QTest::addColumn<mode_t>("mode");
    QTest::addColumn<mode_t>("folderMode");
    QTest::newRow("root over nobody's file")
        << Saver::Root << kNobody << kNogroup << mode_t(0640) << mode_t(0755);
    QTest::newRow("root over a set-group file")
        << Saver::Root << kNobody << kNogroup << mode_t(02750) << mode_t(0755);
    // nobody writes root's writable file in an open folder, and the file must stay root's. The
    // next row must keep group 0, and the last one uses a 0555 folder that takes no new entries
    // from that user, yet the save must still succeed.
    QTest::newRow("nobody over root's writable file")
        << Saver::Nobody << uid_t(0) << gid_t(0) << mode_t(0666) << mode_t(0777);
    QTest::newRow("nobody over its file of root's group")
        << Saver::Nobody << kNobody << gid_t(0) << mode_t(0640) << mode_t(0777);
    QTest::newRow("nobody in a folder closed to it")
        << Saver::Nobody << kNobody << kNogroup << mode_t(0600) << mode_t(0555);
}

// "Overwrite" keeps whose the file is and who may read it: the text changes,
// nothing else does, and the owner reads the new text.
void TestFileReplace::keepsOwnerGroupAndMode()
{
    QFETCH(Saver, saver);
    QFETCH(uid_t, owner);
    QFETCH(gid_t, group);
    QFETCH(mode_t, mode);
    QFETCH(mode_t, folderMode);
    if (::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    FolderFixture fx;
    // Opens the fixture's root to 0755 so that the other user can reach ordner.
    QVERIFY(::chmod(fx.root().constData(), 0755) == 0);
    fx.folder("ordner");
    const QByteArray path = fx.path("ordner/liste.txt");
    QVERIFY(writeFile(path, text(9000), 0600));
    QVERIFY(::chown(path.constData(), owner, group) == 0);
    // The mode is set after chown, because changing the owner can clear the set-group bit that the
    // 02750 row checks.
    QVERIFY(::chmod(path.constData(), mode) == 0);
    QVERIFY(::chmod(fx.path("ordner").constData(), folderMode) == 0);
    const QByteArray bytes = "neu\n";

    // save is true when replaceFile reports no failure. It runs directly as root or through
    // asOrdinaryUser.
    const auto save = [&path, &bytes] { return !replaceFile(path, bytes); };
    QVERIFY(saver == Saver::Root ? save() : asOrdinaryUser(save));

    const struct stat after = statusOf(path);
    QCOMPARE(after.st_uid, owner);
    QCOMPARE(after.st_gid, group);
    // Only the low twelve bits are compared, so the set-group bit and the permissions must match
    // exactly.
    QCOMPARE(after.st_mode & 07777, mode);
    QCOMPARE(readFile(path), bytes);
    // For nobody's files, that user must also be able to read the new text.
    if (owner == kNobody)
        QVERIFY(asOrdinaryUser([&path, &bytes] { return readFile(path) == bytes; }));
    // No scratch file is left in the folder.
    QCOMPARE(namesIn(fx.path("ordner")), QStringList{"liste.txt"});
}

void TestFileReplace::fullDiskLeavesOldFile_data()
{
    QTest::addColumn<bool>("hardLink");
    QTest::newRow("new file beside the old one") << false;
    QTest::newRow("written in place for a hard link") << true;
}

// Nothing of the old text changes, the system's reason comes back, and no
// space stays taken.
void TestFileReplace::fullDiskLeavesOldFile()
{
    QFETCH(bool, hardLink);
    FolderFixture fx;
    SmallDisk disk(fx.path("klein"), 64);
    SKIP_WITHOUT_SMALL_DISK(disk);
    const QByteArray victim = disk.path("victim.txt");
    const QByteArray old = text(7000);
    QVERIFY(writeFile(victim, old));
    if (hardLink)
        QVERIFY(::link(victim.constData(), disk.path("link.txt").constData()) == 0);
    // Leaves 12288 bytes free, too few for the 40000-byte text, so the write must fail for lack of
    // space.
    QVERIFY(disk.fillLeaving(12288));

    const std::optional<ReplaceFailure> failure = replaceFile(victim, text(40000));

    QVERIFY(failure);
    // The reason is exactly the system's text for ENOSPC.
    QCOMPARE(failure->reason, systemReason(ENOSPC));
    QVERIFY(failure->oldFileKept);
    QCOMPARE(readFile(victim), old);
    // The size is still 7000, so the old file was not cut short, even in the row that writes in
    // place.
    QCOMPARE(statusOf(victim).st_size, off_t(old.size()));
    // Free space is back at exactly 12288, so whatever the failed write took has been released.
    QCOMPARE(disk.freeBytes(), qint64(12288));
    // The entry count is unchanged: two, or three with the hard link.
    QCOMPARE(namesIn(fx.path("klein")).size(), qsizetype(hardLink ? 3 : 2));
}

void TestFileReplace::piecesArriveWhole_data()
{
    QTest::addColumn<Chosen>("chosen");
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QList<int>>("pieces");
    // Pieces below, around and above the write buffer, and none at all.
    const QList<int> mixed{1, 65535, 2, 70000, 0, 300000, 17};
    // There is no hard-link row here, because a FileReplacement over a hard-linked file is
    // refused, as the refusal test shows.
    QTest::newRow("new file") << Chosen::NewFile << QByteArray() << mixed;
    QTest::newRow("own file, longer") << Chosen::OwnFile << QByteArray("kurz\n") << mixed;
    QTest::newRow("own file, emptied") << Chosen::OwnFile << text(100000) << QList<int>{};
    QTest::newRow("link") << Chosen::Link << QByteArray("kurz\n") << mixed;
    QTest::newRow("relative link to a link")
        << Chosen::RelativeLinkChain << text(100000) << QList<int>{5, 10};
}

// Piece by piece as at once: the whole text under the chosen name, a link
// stays a link, the mode stays, nothing is left beside it; and until the
// commit the old file is the old file.
void TestFileReplace::piecesArriveWhole()
{
    QFETCH(Chosen, chosen);
    QFETCH(QByteArray, old);
    QFETCH(QList<int>, pieces);
    FolderFixture fx;
    fx.folder("ziel");
    const QByteArray name = fx.path("Katalog für Köln.csv");
    const bool linked = chosen == Chosen::Link || chosen == Chosen::RelativeLinkChain;
    const QByteArray file = linked ? fx.path("ziel/katalog.csv") : name;
    if (chosen != Chosen::NewFile)
        QVERIFY(writeFile(file, old, 0604));
    if (chosen == Chosen::Link)
        fx.link("Katalog für Köln.csv", file);
    if (chosen == Chosen::RelativeLinkChain) {
        fx.link("ziel/weiter", "katalog.csv");
        fx.link("Katalog für Köln.csv", "ziel/weiter");
    }
    const QStringList namesBefore = namesIn(fx.root()) + namesIn(fx.path("ziel"));
    const mode_t mask = ::umask(027);
    const QByteArray all = text(std::accumulate(pieces.begin(), pieces.end(), 0));

    std::optional<ReplaceFailure> failure;
    {
        // The replacement lives in a block, so it is destroyed right after commit and before the
        // checks.
        FileReplacement replacement(name);
        QVERIFY2(!replacement.failure(),
                 replacement.failure() ? qPrintable(replacement.failure()->reason) : "");
        // The scratch file is a hidden entry whose name starts with ".talvex-".
        QVERIFY(replacement.scratchName().startsWith(".talvex-"));
        qsizetype done = 0;
        for (int piece : pieces) {
            // Each piece is the next slice of all, starting where the previous one ended.
            replacement.write(QByteArrayView(all).sliced(done, piece));
            done += piece;
        }
        // Before commit, the file still holds the old text, or there is no readable file at all in
        // the new-file row.
        QCOMPARE(readFile(file), chosen == Chosen::NewFile ? QByteArray("(not readable)") : old);
        failure = replacement.commit();
    }

    ::umask(mask);
    QVERIFY2(!failure, failure ? qPrintable(failure->reason) : "");
    QCOMPARE(readFile(name), all);
    QCOMPARE(statusOf(file).st_mode & 07777, mode_t(chosen == Chosen::NewFile ? 0640 : 0604));
    if (linked)
        QVERIFY(S_ISLNK(statusOf(name).st_mode));
    const QStringList namesAfter = namesIn(fx.root()) + namesIn(fx.path("ziel"));
    if (chosen == Chosen::NewFile)
        QCOMPARE(namesAfter, QStringList({"Katalog für Köln.csv", "ziel"}));
    else
        QCOMPARE(namesAfter, namesBefore);
}

// Ways a replacement ends without success: it is abandoned, destroyed without commit, or committed
// after a folder has taken the name.
enum class Ending { Abandoned, Destroyed, TargetBecameFolder };
Q_DECLARE_METATYPE(Ending)

void TestFileReplace::piecesUnwrittenLeaveOldFile_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<bool>("oldFile");
    QTest::newRow("abandoned, old file") << Ending::Abandoned << true;
    QTest::newRow("abandoned, no file") << Ending::Abandoned << false;
    QTest::newRow("never committed") << Ending::Destroyed << true;
    QTest::newRow("a folder took the name meanwhile") << Ending::TargetBecameFolder << false;
}

// A stopped or failed run: the old file as it was, or still no file, and
// nothing new beside it.
void TestFileReplace::piecesUnwrittenLeaveOldFile()
{
    QFETCH(Ending, ending);
    QFETCH(bool, oldFile);
    FolderFixture fx;
    const QByteArray name = fx.path("katalog.txt");
    const QByteArray old = text(5000);
    if (oldFile)
        QVERIFY(writeFile(name, old));
    const QStringList namesBefore = namesIn(fx.root());
    {
        FileReplacement replacement(name);
        QVERIFY(!replacement.failure());
        replacement.write(text(200000));
        switch (ending) {
        case Ending::Abandoned:
            // abandon is called twice, and the second call must change nothing.
            replacement.abandon();
            replacement.abandon();
            break;
        case Ending::Destroyed:
            break;
        case Ending::TargetBecameFolder: {
            // The folder appears between the writing and the commit, at the name the new file
            // would take.
            fx.folder("katalog.txt");
            const std::optional<ReplaceFailure> failure = replacement.commit();
            QVERIFY(failure);
            QCOMPARE(failure->reason, systemReason(EISDIR));
            // oldFileKept holds here even though there was no old file.
            QVERIFY(failure->oldFileKept);
            break;
        }
        }
        // After abandon or a failed commit, the replacement names no scratch file. The destroyed
        // row still has one pending here and is checked only after destruction.
        if (ending != Ending::Destroyed)
            QCOMPARE(replacement.scratchName(), QByteArray());
    }
    // Only the folder remains: the scratch file is gone after the failed commit.
    if (ending == Ending::TargetBecameFolder) {
        QCOMPARE(namesIn(fx.root()), QStringList{"katalog.txt"});
        QVERIFY(S_ISDIR(statusOf(name).st_mode));
        return;
    }
    // The names are as before, so destruction without commit removed the scratch file too.
    QCOMPARE(namesIn(fx.root()), namesBefore);
    if (oldFile)
        QCOMPARE(readFile(name), old);
}

enum class Refused { HardLink, NoRegularFile, LinkToNowhere, SomeoneElsesFile, ClosedFolder };
Q_DECLARE_METATYPE(Refused)

void TestFileReplace::piecesRefusedWhereNoNewFileFits_data()
{
    QTest::addColumn<Refused>("refused");
    QTest::addColumn<QString>("named");
    QTest::newRow("hard link") << Refused::HardLink << QStringLiteral("harte Verknüpfungen");
    QTest::newRow("FIFO") << Refused::NoRegularFile << QStringLiteral("benannte Pipe");
    QTest::newRow("link that leads nowhere")
        << Refused::LinkToNowhere << QStringLiteral("keine Datei");
    QTest::newRow("someone else's writable file")
        << Refused::SomeoneElsesFile << QStringLiteral("anderen Benutzer");
    QTest::newRow("own file in a folder closed to us")
        << Refused::ClosedFolder << systemReason(EACCES);
}

// Where a new file cannot take the old one's place whole, nothing is
// written at all, and the refusal comes before the first byte.
void TestFileReplace::piecesRefusedWhereNoNewFileFits()
{
    QFETCH(Refused, refused);
    QFETCH(QString, named);
    // The last two rows write as the other user, and their setup needs root.
    const bool asNobody = refused == Refused::SomeoneElsesFile || refused == Refused::ClosedFolder;
    if (asNobody && ::geteuid() != 0)
        QSKIP("a file of another user needs root to be made");
    FolderFixture fx;
    QVERIFY(::chmod(fx.root().constData(), 0755) == 0);
    fx.folder("ordner");
    const QByteArray name = fx.path("ordner/katalog.txt");
    const QByteArray old = "alt\n";
    int reader = -1;
    switch (refused) {
    case Refused::HardLink:
        QVERIFY(writeFile(name, old));
        // A second name makes the file hard-linked.
        QVERIFY(::link(name.constData(), fx.path("ordner/zweiter").constData()) == 0);
        break;
    case Refused::NoRegularFile:
        QVERIFY(::mkfifo(name.constData(), 0666) == 0);
        // The reader lets an opening for writing go through without waiting; it is closed after
        // the check.
        reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
        break;
    case Refused::LinkToNowhere:
        fx.link("ordner/katalog.txt", fx.path("fehlt.txt"));
        break;
    case Refused::SomeoneElsesFile:
        // Root's file, writable by everyone, in a folder open to everyone: the other user may
        // write the file, and the refusal must name another user.
        QVERIFY(writeFile(name, old, 0666));
        QVERIFY(::chmod(fx.path("ordner").constData(), 0777) == 0);
        break;
    case Refused::ClosedFolder:
        // nobody's own file in root's 0755 folder: its owner may write the file but cannot add an
        // entry beside it, and the reason must be the system's text for EACCES.
        QVERIFY(writeFile(name, old, 0644));
        QVERIFY(::chown(name.constData(), kNobody, kNogroup) == 0);
        QVERIFY(::chmod(fx.path("ordner").constData(), 0755) == 0);
        break;
    }
    const QStringList namesBefore = namesIn(fx.path("ordner"));

    // Runs a full write and commit. It returns true only if commit fails, the replacement holds a
    // failure with the same reason, that reason contains named, and the old file counts as kept.
    const auto open = [&name, &named] {
        FileReplacement replacement(name);
        replacement.write("neu\n");
        const std::optional<ReplaceFailure> failure = replacement.commit();
        return replacement.failure() && failure &&
               replacement.failure()->reason == failure->reason &&
               failure->reason.contains(named) && failure->oldFileKept;
    };
    QVERIFY(asNobody ? asOrdinaryUser(open) : open());

    if (reader >= 0)
        ::close(reader);
    QCOMPARE(namesIn(fx.path("ordner")), namesBefore);
    // The FIFO and the dangling link have no text to compare; opening the FIFO for reading would
    // wait for a writer.
    if (refused != Refused::NoRegularFile && refused != Refused::LinkToNowhere)
        QCOMPARE(readFile(name), old);
}

// Root writes a catalogue over nobody's file: the new file is nobody's, with
// the old group and mode, set-group bit included.
void TestFileReplace::piecesKeepOwnerGroupAndMode()
{
    if (::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    FolderFixture fx;
    const QByteArray name = fx.path("katalog.txt");
    QVERIFY(writeFile(name, text(9000), 0600));
    QVERIFY(::chown(name.constData(), kNobody, kNogroup) == 0);
    // The mode is set after chown, so the set-group bit is in place when the replacement starts.
    QVERIFY(::chmod(name.constData(), 02750) == 0);

    FileReplacement replacement(name);
    replacement.write("neu\n");
    // commit must return no failure.
    QVERIFY(!replacement.commit());

    const struct stat after = statusOf(name);
    QCOMPARE(after.st_uid, kNobody);
    QCOMPARE(after.st_gid, kNogroup);
    QCOMPARE(after.st_mode & 07777, mode_t(02750));
    QCOMPARE(readFile(name), QByteArray("neu\n"));
}

// The disk fills while the pieces come: the system's reason, the old text,
// and the space given back.
void TestFileReplace::piecesOnFullDiskLeaveOldFile()
{
    FolderFixture fx;
    SmallDisk disk(fx.path("klein"), 64);
    SKIP_WITHOUT_SMALL_DISK(disk);
    const QByteArray victim = disk.path("katalog.txt");
    const QByteArray old = text(7000);
    QVERIFY(writeFile(victim, old));
    QVERIFY(disk.fillLeaving(12288));

    FileReplacement replacement(victim);
    // 100 pieces of 1000 bytes each, 100000 in all, against 12288 free bytes.
    for (int i = 0; i < 100; ++i)
        replacement.write(text(1000));
    // The failure is already held before commit, from the writes that met the full disk.
    QVERIFY(replacement.failure());
    const std::optional<ReplaceFailure> failure = replacement.commit();

    QVERIFY(failure);
    QCOMPARE(failure->reason, systemReason(ENOSPC));
    QVERIFY(failure->oldFileKept);
    QCOMPARE(readFile(victim), old);
    QCOMPARE(disk.freeBytes(), qint64(12288));
    // Only the two entries from before the write remain.
    QCOMPARE(namesIn(fx.path("klein")).size(), qsizetype(2));
}

QTEST_GUILESS_MAIN(TestFileReplace)
#include "tst_filereplace.moc"
