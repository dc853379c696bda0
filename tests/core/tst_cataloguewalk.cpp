// The catalogue's walk, seen from a writer that notes every call.
#include "listing/Catalogue.h"
#include "listing/FolderTree.h"
#include "support/FakeRunHost.h"
#include "support/Fixture.h"

#include <QTest>

using namespace talvex;

namespace {

// Records every writer callback as one line of text in calls, so a test can compare the whole
// sequence of calls with an expected list.
class NotingWriter : public CatalogueWriter
{
public:
    void begin(const CatalogueStart &start) override
    {
        calls.append(QStringLiteral("begin ") + start.path);
    }
    void enterFolder(const CatalogueFolder &folder) override
    {
        // The start folder has an empty rawPath, which leaves two spaces after "enter", as in
        // "enter  @ 0".
        calls.append(QStringLiteral("enter %1 %2 %3")
                         .arg(QString::fromUtf8(folder.rawPath), folder.path)
                         .arg(folder.depth));
    }
    void file(const CatalogueFile &file) override
    {
        calls.append(QStringLiteral("file %1 %2%3")
                         .arg(file.name)
                         .arg(file.size)
                         .arg(file.nameIsUtf8 ? "" : " bytes"));
    }
    void leaveFolder(const CatalogueTotals &own, const CatalogueTotals &all) override
    {
        // own counts only the folder's own files, and all counts the folders, files and bytes
        // below it, so leaving tiefer gives "leave 1/1000 0/1/1000".
        calls.append(QStringLiteral("leave %1/%2 %3/%4/%5")
                         .arg(own.files)
                         .arg(own.bytes)
                         .arg(all.folders)
                         .arg(all.files)
                         .arg(all.bytes));
    }
    void end(const CatalogueTotals &total, Stop stop) override
    {
        // stop is written as its int: the expected lists read Stop::None as 0, and the stop test
        // reads Stop::ByUser as 1.
        calls.append(QStringLiteral("end %1/%2/%3 %4")
                         .arg(total.folders)
                         .arg(total.files)
                         .arg(total.bytes)
                         .arg(int(stop)));
    }

    QStringList calls;
};

// Creates or truncates the file and fills it with exactly size bytes of 'x', so every size in the
// expected lists is known.
void sizedFile(const FolderFixture &fx, const QByteArray &relative, int size)
{
    const int fd = ::open(fx.path(relative).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, QByteArray(size, 'x').constData(), size_t(size)), ssize_t(size));
    ::close(fd);
}

// The start folder's own files are .h, b.txt, weg and zu-b: 1 + 10 + 8 + 10 = 29 bytes, where the
// 8 of weg is the length of "nirgends", the text the link holds.
void makeTree(const FolderFixture &fx)
{
    sizedFile(fx, "b.txt", 10);
    sizedFile(fx, ".h", 1);
    fx.link("weg", "nirgends"); // a link that leads nowhere: its own size
    fx.link("zu-b", "b.txt");   // a link to a file: the file's size
    fx.folder("A");
    // The byte \xf6 makes a name that is not valid UTF-8, which the walk reports with nameIsUtf8
    // false.
    sizedFile(fx, "A/k\xf6ln", 100);
    fx.folder("A/leer");
    fx.folder("A/leer/tiefer");
    sizedFile(fx, "A/leer/tiefer/t.txt", 1000);
    fx.folder(".versteckt");
    // Neither .versteckt nor tmp appears in any expected list, although the hidden file .h does.
    fx.file(".versteckt/x");
    fx.folder("tmp");
    fx.file("tmp/y");
}

} // namespace

class TestCatalogueWalk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callsInWalkOrder_data();
    void callsInWalkOrder();
    void countsAndYieldsAsTreeListing();
    void stopLeavesEveryFolder_data();
    void stopLeavesEveryFolder();
};

void TestCatalogueWalk::callsInWalkOrder_data()
{
    QTest::addColumn<int>("maxDepth");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QStringList>("calls"); // "@" for the start's path
    // The whole tree's totals: A, leer and tiefer make 3 folders, there are 6 files, and 29 + 100
    // + 1000 = 1129 bytes. Each folder's files come before its subfolders.
    QTest::newRow("whole tree") << -1 << false
                                << QStringList{"begin @",
                                               "enter  @ 0",
                                               "file .h 1",
                                               "file b.txt 10",
                                               "file weg 8",
                                               "file zu-b 10",
                                               "enter A @/A 1",
                                               "file k\uFFFDln 100 bytes",
                                               "enter A/leer @/A/leer 2",
                                               "enter A/leer/tiefer @/A/leer/tiefer 3",
                                               "file t.txt 1000",
                                               "leave 1/1000 0/1/1000",
                                               "leave 0/0 1/1/1000",
                                               "leave 1/100 2/2/1100",
                                               "leave 4/29 3/6/1129",
                                               "end 3/6/1129 0"};
    // With maxDepth 1, A is entered but leer is not, and leer is counted nowhere, so A's totals
    // are 0/1/100 and the whole walk's are 1/5/129. relative turns the start's path into "." and
    // A's into "A".
    QTest::newRow("two levels, relative") << 1 << true
                                          << QStringList{"begin @",
                                                         "enter  . 0",
                                                         "file .h 1",
                                                         "file b.txt 10",
                                                         "file weg 8",
                                                         "file zu-b 10",
                                                         "enter A A 1",
                                                         "file k\uFFFDln 100 bytes",
                                                         "leave 1/100 0/1/100",
                                                         "leave 4/29 1/5/129",
                                                         "end 1/5/129 0"};
    // maxDepth 0 lists only the start folder's files and enters none of its subfolders.
    QTest::newRow("the start folder alone")
        << 0 << false
        << QStringList{"begin @",    "enter  @ 0",   "file .h 1",         "file b.txt 10",
                       "file weg 8", "file zu-b 10", "leave 4/29 0/4/29", "end 0/4/29 0"};
}

void TestCatalogueWalk::callsInWalkOrder()
{
    QFETCH(int, maxDepth);
    QFETCH(bool, relative);
    QFETCH(QStringList, calls);
    FolderFixture fx;
    makeTree(fx);
    CatalogueOptions options;
    options.format = CatalogueFormat::Json;
    options.maxDepth = maxDepth;
    options.relative = relative;
    // The exclude is upper case, yet the expected lists show the folder tmp left out.
    options.excludes = QStringList{"TMP"};
    FakeRunHost host;
    NotingWriter writer;

    // The walk must run to its end unstopped.
    QCOMPARE(writeCatalogue(host, options, fx.root(), writer), Stop::None);

    // Puts the decoded root path wherever the expected lines hold "@".
    calls.replaceInStrings(QStringLiteral("@"), QFile::decodeName(fx.root()));
    QCOMPARE(writer.calls, calls);
    // Leaving out tmp and .versteckt is not reported to the host as a skip.
    QVERIFY(host.skips.isEmpty());
}

// The window's count display and its stop see the catalogue as they see the
// tree listing: the same count, a yield at the same entries.
void TestCatalogueWalk::countsAndYieldsAsTreeListing()
{
    // A line form with one entry per line and no heading, used as the tree listing's form.
    class Form : public TreeLineForm
    {
        bool perLine() const override { return true; }
        QString headingLabel() const override { return QString(); }
    };
    FolderFixture fx;
    makeTree(fx);
    FakeRunHost treeHost, catalogueHost;
    TreeLineList lines;
    NotingWriter writer;

    // Both walks run over the same tree, each with its own host, so the hosts' counts and captions
    // can be compared afterwards.
    listFolderTree(treeHost, Form(), lines, fx.root(), QStringLiteral("*"), true);
    writeCatalogue(catalogueHost, CatalogueOptions(), fx.root(), writer);

    QCOMPARE(catalogueHost.count, treeHost.count);
    QCOMPARE(catalogueHost.captions, treeHost.captions);
}

// Stopped at any entry, every folder entered is left again, innermost
// first, before the end says who stopped the walk.
void TestCatalogueWalk::stopLeavesEveryFolder_data()
{
    QTest::addColumn<int>("stopAtYield");
    // Each row stops at a different yield from 1 to 8. Every row must return Stop::ByUser, so the
    // walk of this tree must reach yield 8.
    for (int yield = 1; yield <= 8; ++yield)
        QTest::addRow("at yield %d", yield) << yield;
}

void TestCatalogueWalk::stopLeavesEveryFolder()
{
    QFETCH(int, stopAtYield);
    FolderFixture fx;
    makeTree(fx);
    FakeRunHost host;
    // Sets the host's stop at the chosen yield and leaves it untouched at the earlier ones.
    host.onYield = [&host, stopAtYield](int yield) {
        if (yield == stopAtYield)
            host.stop = Stop::ByUser;
    };
    NotingWriter writer;

    const Stop stop = writeCatalogue(host, CatalogueOptions(), fx.root(), writer);

    QCOMPARE(stop, Stop::ByUser);
    // The last call must be end, carrying Stop::ByUser as 1.
    QVERIFY2(writer.calls.last().endsWith(QStringLiteral(" 1")), qPrintable(writer.calls.last()));
    // open counts folders entered and not yet left. Going below zero would mean a leave without
    // its enter, and a nonzero count at the end would mean a folder never left.
    int open = 0;
    for (const QString &call : writer.calls) {
        if (call.startsWith(QStringLiteral("enter ")))
            ++open;
        else if (call.startsWith(QStringLiteral("leave ")))
            QVERIFY2(--open >= 0, qPrintable(writer.calls.join('\n')));
    }
    QCOMPARE(open, 0);
}

QTEST_GUILESS_MAIN(TestCatalogueWalk)
#include "tst_cataloguewalk.moc"
