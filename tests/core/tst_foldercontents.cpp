/*
 * Tests runFolderContents by building fixture folder trees, making one of them the current folder
 * and passing in a Window that stands in for the folder list and a FakeRunHost. The run reads the
 * folder names from the Window and writes its output through addLines. The host records the names
 * counted, the yields, the captions and the folders skipped. The tests compare the collected lines
 * with blocks built by block(). Entry 0, "/", never gets a block of its own; each later entry gets
 * one.
 */
#include "listing/FolderContents.h"
#include "listing/ListingTexts.h"
#include "platform/CurrentFolder.h"
#include "platform/Failure.h"
#include "support/FakeRunHost.h"
#include "support/Fixture.h"

#include <QTest>

using namespace talvex;

namespace {

const QString kLabel = QStringLiteral("Ordnername=   ");
const QString kSeparator(111, QLatin1Char('-'));
const QString kStopLine = QStringLiteral("---  Benutzer/System hat Vorgang abgebrochen  ---");

// The folder list as a test sets it up; lines land in a list.
class Window : public ContentsWindow
{
public:
    QStringList entries;
    // When set, it must be as long as entries; entryRawName then returns these bytes instead of
    // the UTF-8 of the shown text.
    QList<QByteArray> rawNames; // empty: the entries' texts in UTF-8
    QString filterText = QStringLiteral("*");
    bool perLineForm = true;
    QStringList lines;

    int entryCount() const override { return int(entries.size()); }
    QString entryText(int index) const override
    {
        // A run that reads past the end of a shrunken list gets a Failure rather than a crash;
        // listShrunkDuringYield relies on this.
        if (index >= entries.size())
            throw Failure(QStringLiteral("Listenindex überschreitet das Maximum"));
        return entries.at(index);
    }
    QByteArray entryRawName(int index) const override
    {
        return rawNames.isEmpty() ? entries.at(index).toUtf8() : rawNames.at(index);
    }
    QString filter() const override { return filterText; }
    QString folderLabel() const override { return kLabel; }
    bool perLine() const override { return perLineForm; }
    void addLines(const QStringList &more) override { lines += more; }
};

// Opens a fixture folder as the folder list would: the current folder goes there.
class CurrentFolderAt
{
public:
    // Remembers the folder that was current before the move, so the destructor can restore it and
    // later tests start from the same place.
    explicit CurrentFolderAt(const QByteArray &folder) : m_before(currentFolder())
    {
        // QVERIFY only records the failure and returns from the constructor, so the test body
        // still runs.
        QVERIFY(setCurrentFolder(folder, nullptr));
    }
    ~CurrentFolderAt() { setCurrentFolder(m_before, nullptr); }

private:
    QByteArray m_before;
};

// Builds the lines that one listed folder is expected to produce: a heading, the names found, then
// a separator of 111 dashes. In the per-line form each name gets its own line, indented by seven
// spaces. In the one-line form there is always one contents line, even when nothing was found;
// each name is added after " , " and the line ends in "\n\r". For example, block("Jazz", {"a"},
// false) gives the heading kLabel + "Jazz /", the prefix followed by " , a\n\r", and the
// separator.
QStringList block(const QString &name, const QStringList &found, bool perLine)
{
    QStringList lines{kLabel + name + " /"};
    if (perLine) {
        for (const QString &f : found)
            lines.append(QStringLiteral("       ") + f);
    } else {
        QString contents = QStringLiteral("    DER INHALT =  ");
        for (const QString &f : found)
            contents += QStringLiteral(" , ") + f;
        lines.append(contents + QStringLiteral("\n\r"));
    }
    lines.append(kSeparator);
    return lines;
}

} // namespace

class TestFolderContents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixedTexts();
    void lineFormats_data();
    void lineFormats();
    void stopSeenOneEntryLater_data();
    void stopSeenOneEntryLater();
    void listShrunkDuringYield();
    void nameThatIsNotText();
    void eachFolderReadOnce();
};

void TestFolderContents::fixedTexts()
{
    // Checks the fixed texts on their own, with no run: three header lines, the first exactly 57
    // characters wide and the second 12 spaces followed by 64 dashes.
    const QStringList header = contentsHeaderLines();
    QCOMPARE(header.size(), 3);
    QCOMPARE(header[0],
             QStringLiteral("            Unter-Ordnernamen sind mit #  gekennzeichnet "));
    QCOMPARE(header[0].size(), 57);
    QCOMPARE(header[1], QString(12, ' ') + QString(64, '-'));
    QCOMPARE(header[2], QString());
    QCOMPARE(noFilterText(), QStringLiteral("ACHTUNG SIE HABEN KEIN\r\nFILTER EINGETRAGEN !"));
}

void TestFolderContents::lineFormats_data()
{
    QTest::addColumn<bool>("perLine");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("count");

    // The list of the open folder Musik: the root, Daten, Musik, then its subfolders.
    const QStringList jazz{".hidden", "#.live",   "a.mp3",      "b.TXT",
                           "#Live",   "#verweis", "zwei?Zeilen"};
    // Both forms list the same seven names. Subfolders, including hidden ones and the link to a
    // folder, carry a leading "#", and the newline inside a file name shows as "?".
    for (const bool perLine : {true, false}) {
        const char *form = perLine ? "per line" : "one line";
        // Daten and Musik, the folders on the way down to the open one, get only a heading and a
        // separator in every row.
        QTest::newRow(qPrintable(QString("%1, every name, hidden ones and links").arg(form)))
            << perLine << "*"
            << block("Daten", {}, perLine) + block("Musik", {}, perLine) +
                   block("Jazz", jazz, perLine) + block("Leer", {}, perLine)
            << 7;
    }
    // "*.txt" matches "b.TXT", so the case of the extension does not matter.
    QTest::newRow("filter by extension, any case")
        << true << "*.txt"
        << block("Daten", {}, true) + block("Musik", {}, true) + block("Jazz", {"b.TXT"}, true) +
               block("Leer", {}, true)
        << 1;
    // A filter holding "/" names files below each folder, never elsewhere.
    QTest::newRow("filter naming a subfolder")
        << true << "Live/*.mp3"
        << block("Daten", {}, true) + block("Musik", {}, true) + block("Jazz", {"c.mp3"}, true) +
               block("Leer", {}, true)
        << 1;
    // A leading slash keeps the match to the listed folder itself, so a.mp3 matches but Live/c.mp3
    // does not.
    QTest::newRow("filter beginning with /")
        << true << "/*.mp3"
        << block("Daten", {}, true) + block("Musik", {}, true) + block("Jazz", {"a.mp3"}, true) +
               block("Leer", {}, true)
        << 1;
    // Even with no match, the one-line form still writes its contents line for every block.
    QTest::newRow("one line, nothing matches")
        << false << "*.jpg"
        << block("Daten", {}, false) + block("Musik", {}, false) + block("Jazz", {}, false) +
               block("Leer", {}, false)
        << 0;
}

void TestFolderContents::lineFormats()
{
    QFETCH(bool, perLine);
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QFETCH(int, count);
    FolderFixture fx;
    fx.folder("Daten");
    fx.folder("Daten/Musik");
    fx.folder("Daten/Musik/Jazz");
    fx.folder("Daten/Musik/Jazz/Live");
    fx.folder("Daten/Musik/Jazz/.live");
    fx.file("Daten/Musik/Jazz/a.mp3");
    fx.file("Daten/Musik/Jazz/Live/c.mp3");
    fx.file("Daten/Musik/Jazz/b.TXT");
    fx.file("Daten/Musik/Jazz/.hidden");
    // The newline in this file name is expected as "?" in the listing.
    fx.file("Daten/Musik/Jazz/zwei\nZeilen");
    // A link to a folder is expected with the same "#" mark as a real subfolder.
    fx.link("Daten/Musik/Jazz/verweis", "Live");
    fx.folder("Daten/Musik/Leer");
    // Entry names are resolved from the current folder, so it has to point into the fixture before
    // the run starts.
    CurrentFolderAt open(fx.path("Daten/Musik"));

    FakeRunHost host;
    Window window;
    window.entries = {"/", "Daten", "Musik", "Jazz", "Leer"};
    window.perLineForm = perLine;
    window.filterText = filter;
    // A false return means the run went to the end without being stopped.
    QVERIFY(!runFolderContents(host, window));
    QCOMPARE(window.lines, expected);
    // The count is the total number of names found across all blocks, for example 7 for "*" and 1
    // for "*.txt".
    QCOMPARE(host.count, count);
    // There is one yield per listed entry, which gives four here because "/" is not listed.
    QCOMPARE(host.yields, 4);
}

void TestFolderContents::stopSeenOneEntryLater_data()
{
    QTest::addColumn<int>("stopAtYield");
    QTest::addColumn<int>("yields");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<bool>("stopped");
    // The stop is raised at the first yield, after Eins, yet Zwei is still listed. The run then
    // returns true after a single yield and a single caption.
    QTest::newRow("stop after the first: the second is still listed")
        << 1 << 1 << QStringList{"1"} << true;
    // Raised at the third and last yield, the stop finds no entry left to list, so the run returns
    // false and Leer gets its block.
    QTest::newRow("stop after the last: the run ends normally")
        << 3 << 3 << QStringList{"1", "3", "3"} << false;
}

void TestFolderContents::stopSeenOneEntryLater()
{
    QFETCH(int, stopAtYield);
    QFETCH(int, yields);
    QFETCH(QStringList, captions);
    QFETCH(bool, stopped);
    FolderFixture fx;
    fx.folder("Eins");
    fx.file("Eins/a");
    fx.folder("Zwei");
    fx.file("Zwei/b");
    fx.file("Zwei/c");
    CurrentFolderAt open(fx.root());

    FakeRunHost host;
    // onYield receives the number of the yield, counted from 1; the stop is raised from inside
    // that yield.
    host.onYield = [&](int n) {
        if (n == stopAtYield)
            host.stop = Stop::ByWatchdog;
    };
    Window window;
    // "Leer" does not exist in this fixture, so when the run reaches it the block has only a
    // heading and a separator.
    window.entries = {"/", "Eins", "Zwei", "Leer"};
    QCOMPARE(runFolderContents(host, window), stopped);
    QCOMPARE(host.yields, yields);
    QCOMPARE(host.captions, captions);
    QStringList expected = block("Eins", {"a"}, true) + block("Zwei", {"b", "c"}, true);
    if (stopped)
        expected << QString() << kStopLine;
    else
        expected += block("Leer", {}, true);
    QCOMPARE(window.lines, expected);
}

void TestFolderContents::listShrunkDuringYield()
{
    FakeRunHost host;
    Window window;
    window.entries = {"/", "Eins", "Zwei", "Drei"};
    // After the first yield only two entries remain, so the run's next read at index 2 makes
    // entryText throw.
    host.onYield = [&](int) { window.entries = {"/", "Anders"}; };
    QVERIFY_THROWS_EXCEPTION(Failure, runFolderContents(host, window));
    QCOMPARE(host.yields, 1);
    // Only Eins's block, with no names, is written before the Failure leaves runFolderContents.
    QCOMPARE(window.lines, block("Eins", {}, true)); // then the index error
}

void TestFolderContents::nameThatIsNotText()
{
    FolderFixture fx;
    fx.folder("K\xf6ln");
    fx.file("K\xf6ln/\xe4.mp3");
    CurrentFolderAt open(fx.root());
    FakeRunHost host;
    Window window;
    const QString shown = QStringLiteral("K") + QChar(0xfffd) + QStringLiteral("ln");
    window.entries = {"/", shown};
    // The folder can only be found through these bytes: the shown text carries U+FFFD, and its
    // UTF-8 is not the name on disk.
    window.rawNames = {"/", "K\xf6ln"};
    QVERIFY(!runFolderContents(host, window));
    // The file name, which is not UTF-8 text either, is expected with U+FFFD in place of the byte
    // that cannot be shown.
    QCOMPARE(window.lines, block(shown, {QString(QChar(0xfffd)) + ".mp3"}, true));
}

// A second way to a folder, and the kernel's /proc below a user's folder:
// heading and separator only, as for a folder that cannot be read.
void TestFolderContents::eachFolderReadOnce()
{
    FolderFixture fx;
    fx.folder("A");
    fx.file("A/a");
    fx.link("B", "A");
    fx.link("P", "/proc");
    CurrentFolderAt open(fx.root());
    FakeRunHost host;
    Window window;
    window.entries = {"/", "A", "B", "P"};
    QVERIFY(!runFolderContents(host, window));
    // B and P still get their heading and separator, but no names, because neither folder is read.
    QCOMPARE(window.lines, block("A", {"a"}, true) + block("B", {}, true) + block("P", {}, true));
    const QString root = QFile::decodeName(fx.root());
    // Each skip is recorded with the full path of the link below the fixture root, together with
    // its reason.
    QCOMPARE(host.skips,
             (QList<QPair<QString, FolderSkip>>{{root + "/B", FolderSkip::AlreadyListed},
                                                {root + "/P", FolderSkip::KernelFileSystem}}));
}

QTEST_GUILESS_MAIN(TestFolderContents)
#include "tst_foldercontents.moc"
