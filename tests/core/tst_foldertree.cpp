#include "listing/FolderTree.h"
#include "listing/ListingTexts.h"
#include "support/AsOrdinaryUser.h"
#include "support/ChildProcess.h"
#include "support/FakeRunHost.h"
#include "support/Fixture.h"

#include <QStringEncoder>
#include <QTest>

#include <sys/resource.h>

using namespace talvex;

namespace {

// Each folder with a match: its path below the fixture's root, its names.
using Folders = QList<QPair<QByteArray, QStringList>>;

class Form : public TreeLineForm
{
public:
    explicit Form(bool perLine) : m_perLine(perLine) {}
    bool perLine() const override { return m_perLine; }
    QString headingLabel() const override { return QStringLiteral("Ordnername=   "); }

private:
    bool m_perLine;
};

QString heading(const QByteArray &path)
{
    return QStringLiteral("Ordnername=    ") + QFile::decodeName(path) + QStringLiteral("  ##");
}

QStringList walk(FakeRunHost &host, const QByteArray &folder, const QString &mask,
                 bool perLine = true)
{
    TreeLineList lines;
    listFolderTree(host, Form(perLine), lines, folder, mask, true);
    // What the text window gets is each line's text in UTF-8, also where a
    // name's own bytes are kept instead of its text.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const QStringList texts = lines.toList();
    QByteArray joined;
    for (const QString &text : texts)
        joined += encoder.encode(text) + '\n';
    if (lines.joined() != joined)
        QTest::qFail("the kept lines are not their texts in UTF-8", __FILE__, __LINE__);
    return texts;
}

// A folder with files, a hidden file, a hidden folder, an empty folder and
// nested folders of which only the deepest holds a file.
void makeMusic(const FolderFixture &fx)
{
    fx.file("b.mp3");
    fx.file("A.txt");
    fx.file(".cover.mp3");
    fx.folder("Sub");
    fx.file("Sub/x.MP3");
    fx.folder("Sub/Deep");
    fx.folder("Sub/Deep/Deeper");
    fx.file("Sub/Deep/Deeper/y.mp3");
    fx.folder(".versteckt");
    fx.file(".versteckt/z.mp3");
    fx.folder("Leer");
}

// A host that takes the lines whenever the walk passes them on, as the
// command line's does, and keeps how many the walk held at most.
class DrainingHost : public FakeRunHost
{
public:
    void passOnLines() override
    {
        most = std::max(most, lines.size());
        passed += lines.toList();
        lines.clear();
    }

    TreeLineList lines;
    QStringList passed;
    qsizetype most = 0;
};

} // namespace

class TestFolderTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keptLinesComeBackAsGiven();
    void bigFolderPassesItsLinesOn();
    void lineFormats_data();
    void lineFormats();
    void countUpdatesPerVisitedEntry();
    void stopAtNextDescentTest_data();
    void stopAtNextDescentTest();
    void unreadableFolderAddsNothing();
    void symbolicLinkLoopEnds();
    void eachFolderListedOnce_data();
    void eachFolderListedOnce();
    void startOnKernelFileSystemListed();
    void deepTree_data();
    void deepTree();
    void namesThatAreNotText();
    void headingPath_data();
    void headingPath();
    void thresholds_data();
    void thresholds();
    void fixedTexts();
};

void TestFolderTree::lineFormats_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("perLine");
    QTest::addColumn<Folders>("folders");
    QTest::addColumn<int>("count");

    const Folders all{{"", {".cover.mp3", "A.txt", "b.mp3"}},
                      {"/Sub", {"x.MP3"}},
                      {"/Sub/Deep/Deeper", {"y.mp3"}}};
    QTest::newRow("per line, every file, hidden ones too") << "*" << true << all << 5;
    QTest::newRow("one line per folder") << "*" << false << all << 5;
    QTest::newRow("mask ignores case") << "*.mp3" << true
                                       << Folders{{"", {".cover.mp3", "b.mp3"}},
                                                  {"/Sub", {"x.MP3"}},
                                                  {"/Sub/Deep/Deeper", {"y.mp3"}}}
                                       << 4;
    QTest::newRow("nothing matches: no heading at all") << "*.jpg" << true << Folders{} << 0;
    // The mask goes after the folder unchanged, so a "/" in it names a folder below.
    QTest::newRow("mask naming a subfolder") << "Sub/*" << true << Folders{{"", {"x.MP3"}}} << 1;
}

void TestFolderTree::lineFormats()
{
    QFETCH(QString, mask);
    QFETCH(bool, perLine);
    QFETCH(Folders, folders);
    QFETCH(int, count);
    FolderFixture fx;
    makeMusic(fx);

    QStringList expected;
    for (const auto &[folder, names] : folders) {
        expected << QString() << heading(fx.root() + folder);
        if (perLine)
            expected << names;
        else
            expected << QStringLiteral("    DER INHALT =  ") + QStringLiteral(" , ") +
                            names.join(QStringLiteral(" , "));
    }
    FakeRunHost host;
    // A final "/" on the start folder changes nothing.
    QCOMPARE(walk(host, fx.root() + '/', mask, perLine), expected);
    QCOMPARE(host.count, count);
}

void TestFolderTree::countUpdatesPerVisitedEntry()
{
    FolderFixture fx;
    fx.file("a.mp3");
    fx.file(".hidden.mp3"); // listed, but not visited by the descent
    fx.folder("Sub");
    fx.file("Sub/b.mp3");
    FakeRunHost host;
    QStringList shownAtYield;
    host.onYield = [&](int) { shownAtYield.append(host.captions.last()); };
    walk(host, fx.root(), "*");
    // a.mp3 visited; Sub's own file b.mp3 visited, then Sub done; then the start folder.
    QCOMPARE(shownAtYield, (QStringList{"2", "3", "3", "3"}));
    QCOMPARE(host.captions, shownAtYield);
}

void TestFolderTree::stopAtNextDescentTest_data()
{
    QTest::addColumn<int>("stopAtYield");
    QTest::addColumn<int>("yields");
    QTest::addColumn<int>("lineCount");
    // Visits: a, b, c (yields 1-3), Sub with d (yield 4 for d, 5 for Sub), the start (6).
    QTest::newRow("stop at the first file: the next entry is not visited") << 1 << 1 << 5;
    QTest::newRow("stop inside the last folder's descent: the calls end normally") << 4 << 6 << 8;
    QTest::newRow("stop at Sub's end: the start folder's call ends normally") << 5 << 6 << 8;
    QTest::newRow("no stop") << 0 << 6 << 8;
}

void TestFolderTree::stopAtNextDescentTest()
{
    QFETCH(int, stopAtYield);
    QFETCH(int, yields);
    QFETCH(int, lineCount);
    FolderFixture fx;
    fx.file("a.mp3");
    fx.file("b.mp3");
    fx.file("c.mp3");
    fx.folder("Sub");
    fx.file("Sub/d.mp3");
    FakeRunHost host;
    host.onYield = [&](int n) {
        if (n == stopAtYield)
            host.stop = Stop::ByUser;
    };
    QCOMPARE(walk(host, fx.root(), "*").size(), lineCount);
    QCOMPARE(host.yields, yields);
    QCOMPARE(host.captions.size(), yields);
}

void TestFolderTree::unreadableFolderAddsNothing()
{
    FolderFixture fx;
    fx.folder("locked");
    fx.file("locked/secret.mp3");
    fx.file("open.mp3");
    QVERIFY(::chmod(fx.root().constData(), 0755) == 0);
    QVERIFY(::chmod(fx.path("locked").constData(), 0000) == 0);
    const bool ok = asOrdinaryUser([&] {
        FakeRunHost host;
        const QStringList lines = walk(host, fx.root(), "*");
        return lines == QStringList{QString(), heading(fx.root()), "open.mp3"} &&
               host.yields == 3 && // open.mp3, locked, the start folder
               host.skips == QList<QPair<QString, FolderSkip>>{
                                 {QFile::decodeName(fx.path("locked")), FolderSkip::Unreadable}};
    });
    QVERIFY(::chmod(fx.path("locked").constData(), 0755) == 0);
    QVERIFY(ok);
}

void TestFolderTree::symbolicLinkLoopEnds()
{
    FolderFixture fx;
    fx.folder("Baum");
    fx.folder("Baum/A");
    fx.file("Baum/A/a.mp3");
    fx.link("Baum/A/zurück", ".."); // a loop back to the start folder
    fx.link("Baum/A/selbst", ".");  // a loop onto itself
    fx.folder("Anderswo");
    fx.file("Anderswo/o.mp3");
    fx.link("Baum/woanders", "../Anderswo"); // a folder elsewhere: followed
    FakeRunHost host;
    const QStringList lines = walk(host, fx.path("Baum"), "*");
    QCOMPARE(lines, (QStringList{QString(), heading(fx.path("Baum/A")), "a.mp3", QString(),
                                 heading(fx.path("Baum/woanders")), "o.mp3"}));
    QCOMPARE(host.count, 2);
}

Q_DECLARE_METATYPE(FolderSkip)

namespace {
using Links = QList<QPair<QByteArray, QByteArray>>; // name in the folder, target
}

// A tree whose links lead to folders the walk lists anyway, or to the
// kernel's file systems: each folder is listed once, and /proc (whose
// processes link back to "/" and to themselves) is never entered.
void TestFolderTree::eachFolderListedOnce_data()
{
    QTest::addColumn<Links>("links");
    QTest::addColumn<QStringList>("folders"); // headed, below Baum
    QTest::addColumn<QStringList>("skipped"); // below Baum
    QTest::addColumn<FolderSkip>("why");
    QTest::newRow("a second way to a folder listed before")
        << Links{{"B", "A"}} << QStringList{"", "/A"} << QStringList{"/B"}
        << FolderSkip::AlreadyListed;
    QTest::newRow("a link met before the folder it leads to: the folder is not listed again")
        << Links{{"0", "A"}} << QStringList{"", "/0"} << QStringList{"/A"}
        << FolderSkip::AlreadyListed;
    QTest::newRow("a link to the root, met again below it")
        << Links{{"A/hoch", ".."}, {"A/wieder", "../A"}} << QStringList{"", "/A"}
        << QStringList{"/A/hoch", "/A/wieder"} << FolderSkip::AlreadyListed;
    QTest::newRow("a link into /proc") << Links{{"P", "/proc"}} << QStringList{"", "/A"}
                                       << QStringList{"/P"} << FolderSkip::KernelFileSystem;
    QTest::newRow("a link to a process's folder")
        << Links{{"P", "/proc/self"}} << QStringList{"", "/A"} << QStringList{"/P"}
        << FolderSkip::KernelFileSystem;
    QTest::newRow("a link into /sys") << Links{{"S", "/sys"}} << QStringList{"", "/A"}
                                      << QStringList{"/S"} << FolderSkip::KernelFileSystem;
}

void TestFolderTree::eachFolderListedOnce()
{
    QFETCH(Links, links);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, skipped);
    QFETCH(FolderSkip, why);
    FolderFixture fx;
    fx.folder("Baum");
    fx.file("Baum/b.mp3");
    fx.folder("Baum/A");
    fx.file("Baum/A/a.mp3");
    for (const auto &[name, target] : links)
        fx.link("Baum/" + name, target);
    FakeRunHost host;
    // Without the rule the walk would not end; a bound keeps a failure short.
    host.onYield = [&host](int n) {
        if (n > 200000)
            host.stop = Stop::ByUser;
    };
    QStringList expected;
    for (const QString &folder : folders) {
        expected << QString() << heading(fx.path("Baum") + folder.toUtf8())
                 << (folder.isEmpty() ? "b.mp3" : "a.mp3");
    }
    QCOMPARE(walk(host, fx.path("Baum"), "*"), expected);
    QList<QPair<QString, FolderSkip>> skips;
    for (const QString &folder : skipped)
        skips.append({QFile::decodeName(fx.path("Baum")) + folder, why});
    QCOMPARE(host.skips, skips);
}

// A start folder on one of the kernel's file systems is listed all the same.
void TestFolderTree::startOnKernelFileSystemListed()
{
    FakeRunHost host;
    const QStringList lines = walk(host, "/proc/sys/fs", "*");
    QVERIFY(lines.contains(heading("/proc/sys/fs")));
    QVERIFY(host.skips.isEmpty());
}

void TestFolderTree::deepTree_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("sideFolder"); // beside each folder of the chain
    QTest::addColumn<int>("descriptorLimit");   // of the process; 0 leaves it as it is
    QTest::newRow("200 deep, 100 descriptors") << 200 << QByteArray("d") << QByteArray() << 100;
    // Paths far beyond what the system takes whole, and more folders on the
    // way down than the process may keep open.
    QTest::newRow("3000 deep, long names") << 3000 << QByteArray("Ordner_10z") << QByteArray() << 0;
    QTest::newRow("3000 deep, long names, 64 descriptors")
        << 3000 << QByteArray("Ordner_10z") << QByteArray() << 64;
    // The side folders come after the chain's folder, so the walk has to open
    // each folder of the chain again once it is back there.
    QTest::newRow("2000 deep with side folders, 64 descriptors")
        << 2000 << QByteArray("Ordner_10z") << QByteArray("Zweig") << 64;
}

void TestFolderTree::deepTree()
{
    QFETCH(int, depth);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, sideFolder);
    QFETCH(int, descriptorLimit);
    FolderFixture fx;
    fx.folder("Kette");
    fx.file("Kette/f.mp3");
    const QByteArray deepest = fx.chain("Kette", depth, name, "f.mp3", sideFolder);
    QVERIFY(!deepest.isEmpty());
    const QString deepestHeading = heading(fx.path(deepest));
    const int folders = 1 + depth + (sideFolder.isEmpty() ? 0 : depth);

    // In a child, so that the lower limit stays there.
    const bool everyName = inChildProcess([&] {
        if (descriptorLimit > 0) {
            const rlimit limit{rlim_t(descriptorLimit), rlim_t(descriptorLimit)};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                return false;
        }
        FakeRunHost host;
        const QStringList lines = walk(host, fx.path("Kette"), "*");
        // Per folder an empty line, its heading and its file; a yield for
        // each file and at each folder's end.
        const bool ok = host.count == folders && lines.count(QStringLiteral("f.mp3")) == folders &&
                        lines.size() == 3 * folders && lines.contains(deepestHeading) &&
                        host.yields == 2 * folders;
        if (!ok)
            qWarning("listed %d of %d names in %lld lines, %d yields", host.count, folders,
                     qlonglong(lines.size()), host.yields);
        return ok;
    });
    QVERIFY(everyName);
}

void TestFolderTree::namesThatAreNotText()
{
    FolderFixture fx;
    fx.folder("K\xf6ln"); // Latin-1, not valid UTF-8
    fx.file("K\xf6ln/\xe4.mp3");
    fx.folder("K\xf6ln/Unter");
    fx.file("K\xf6ln/Unter/u.mp3");
    fx.folder("neue\nZeile");
    fx.file("neue\nZeile/zwei\nZeilen.mp3");
    fx.folder("Rahmen\xef\xb7\x90"); // U+FDD0 and U+FDD1: frame marks in Qt's text documents
    fx.file("Rahmen\xef\xb7\x90/Ende\xef\xb7\x91.mp3");
    FakeRunHost host;
    const QString replacement(QChar(0xfffd));
    const QString root = QFile::decodeName(fx.root());
    const auto headingOf = [](const QString &path) {
        return QStringLiteral("Ordnername=    ") + path + QStringLiteral("  ##");
    };
    QCOMPARE(
        walk(host, fx.root(), "*"),
        (QStringList{QString(), headingOf(root + "/K" + replacement + "ln"), replacement + ".mp3",
                     QString(), headingOf(root + "/K" + replacement + "ln/Unter"), "u.mp3",
                     QString(), headingOf(root + "/neue?Zeile"), "zwei?Zeilen.mp3", QString(),
                     headingOf(root + "/Rahmen?"), "Ende?.mp3"}));
    QCOMPARE(host.count, 4);
}

void TestFolderTree::headingPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("shown");
    QTest::newRow("final slash goes") << "/home/musik/"
                                      << "/home/musik";
    QTest::newRow("the root keeps it") << "/"
                                       << "/";
    QTest::newRow("after another slash it stays") << "/home//"
                                                  << "/home//";
    QTest::newRow("a colon is a plain character") << "/mnt/D:/"
                                                  << "/mnt/D:";
    QTest::newRow("the current folder") << ""
                                        << "";
}

void TestFolderTree::headingPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, shown);
    QCOMPARE(treeHeadingPath(folder), shown);
}

void TestFolderTree::thresholds_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("asksAboutLines");
    QTest::addColumn<bool>("noticesNames");
    QTest::newRow("16000") << 16000 << false << false;
    QTest::newRow("16001") << 16001 << true << false;
    QTest::newRow("60000") << 60000 << true << false;
    QTest::newRow("60001") << 60001 << true << true;
}

void TestFolderTree::thresholds()
{
    QFETCH(int, value);
    QFETCH(bool, asksAboutLines);
    QFETCH(bool, noticesNames);
    QCOMPARE(manyLinesQuestion(value).has_value(), asksAboutLines);
    QCOMPARE(manyNamesNotice(value).has_value(), noticesNames);
}

void TestFolderTree::fixedTexts()
{
    QCOMPARE(*manyLinesQuestion(16001),
             QStringLiteral("Achtung Sie haben noch\r\n16001\r\nZeilen im Fenster. \r\n\r\n"
                            "Soll ich den Fensterinhalt besser  löschen."));
    QCOMPARE(*manyNamesNotice(60001),
             QStringLiteral("Achtung es wurden 60001 Namen eingelesen\r\ndie Anzeige kann sich "
                            "je nach Rechnerleistung\r\nbis zu 1 Minute verzögern.\r\n\r\n"
                            "Klicken Sie auf          OK "));
    const QStringList notice = treeWaitNotice();
    QCOMPARE(notice.size(), 13);
    QCOMPARE(notice.first(), QStringLiteral("     - LESE -     BITTE WARTEN "));
    QCOMPARE(notice.mid(1, 10), QStringList(10, QStringLiteral(" ")));
    QCOMPARE(notice.at(11), QStringLiteral("       KLICKEN SIE AUF DAS GRÜNE FELD "));
    QCOMPARE(notice.at(12), QStringLiteral(" FALLS SIE DEN VORGANG ABBRECHEN WOLLEN "));
    QCOMPARE(treeClosingLines(Stop::None), QStringList{QString()});
    QCOMPARE(treeClosingLines(Stop::ByUser),
             (QStringList{QString(), "---  Benutzer hat Vorgang abgebrochen  ---"}));
    QCOMPARE(treeClosingLines(Stop::ByWatchdog),
             (QStringList{QString(), "---  Programmkontrolle hat Vorgang abgebrochen  ---"}));
}

// The run's lines are kept in the text window's encoding; each comes back
// whole, also one holding a line feed (a name shown as its bytes), one cut
// in half by a lone surrogate, and one longer than a block.
void TestFolderTree::keptLinesComeBackAsGiven()
{
    const QStringList given{QString(),
                            QStringLiteral("Grüße – ✓"),
                            QStringLiteral("zwei\nZeilen"),
                            QStringLiteral("halb") + QChar(0xd800) + QStringLiteral("er"),
                            QString(700000, QChar(0x20ac)),
                            QStringLiteral("Ende")};
    TreeLineList lines;
    QByteArray joined;
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    for (const QString &line : given) {
        lines.append(line);
        joined += encoder.encode(line) + '\n';
    }
    QCOMPARE(lines.size(), given.size());
    QCOMPARE(lines.joined(), joined);
    QStringList back = given;
    back[3] = QStringLiteral("halb") + QChar(0xfffd) + QStringLiteral("er");
    QCOMPARE(lines.toList(), back);
    lines.clear();
    QVERIFY(lines.isEmpty());
    QCOMPARE(lines.joined(), QByteArray());
}

void TestFolderTree::bigFolderPassesItsLinesOn()
{
    FolderFixture fx;
    const int files = 10000;
    QStringList expected{QString(), heading(fx.root())};
    for (int i = 0; i < files; ++i) {
        const QByteArray name = "Lied " + QByteArray::number(i).rightJustified(5, '0') + ".mp3";
        fx.file(name);
        expected.append(QString::fromLatin1(name));
    }
    DrainingHost host;
    listFolderTree(host, Form(true), host.lines, fx.root(), QStringLiteral("*"), true);
    host.passOnLines();
    QCOMPARE(host.passed, expected);
    // The folder's lines went on while it was listed, not all at its end.
    QVERIFY2(host.most < files / 2, qPrintable(QString::number(host.most)));
}

QTEST_GUILESS_MAIN(TestFolderTree)
#include "tst_foldertree.moc"
