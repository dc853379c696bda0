/*
 * Tests FolderSearch, which walks the entries matching a path pattern and an attribute mask
 * through findFirst, findNext and close, and the helpers that turn raw name bytes into shown text.
 * Each test builds entries in a FolderFixture and compares what the search returns, in its order,
 * against fixed lists or against shownBefore and inTheSearchOrder. The cases cover masks and
 * attribute bits, wildcards that ignore case, relative patterns, folders that cannot be searched,
 * raw names beside their shown text, and awkward byte sequences at every offset of long names.
 */
#include "platform/FolderSearch.h"
#include "platform/NameText.h"
#include "support/AsOrdinaryUser.h"
#include "support/Fixture.h"

#include <QTest>

using namespace talvex;

namespace {

// Collects each entry's shown name in the order the search returns them; when findFirst fails the
// list stays empty and close is not called.
QStringList found(const QByteArray &pattern, quint32 attributeMask)
{
    QStringList names;
    FolderSearch search;
    // A do-while, because a successful findFirst already stands on the first entry, which a plain
    // while loop would skip.
    if (search.findFirst(pattern, attributeMask)) {
        do
            names.append(search.entry().name);
        while (search.findNext());
        search.close();
    }
    return names;
}

// Names that take every road of the decoding and of the order: ASCII that
// sorts by case, invalid, overlong and cut-off sequences, encoded surrogates,
// letters whose case folds across scripts, controls and separators.
const QList<QByteArray> awkwardNames = {
    "a",
    "A",
    "ab",
    "aB",
    "Zx",
    "_x",
    "[x",
    "^x",
    "x1",
    "X10",
    "\xc3\x84pfel",
    "\xc3\xa4pfel",
    "stra\xc3\x9f"
    "e",
    "STRASSE",
    "\xc5\xbfx",
    "sx",
    "\xe2\x84\xaa"
    "elvin",
    "kelvin",
    "\xf0\x9f\x8e\xb5.mp3",
    "\xf0\x90\x90\x80",
    "\xf0\x90\x90\xa8",
    "\xef\xbb\xbf"
    "a",
    "b\xef\xbb\xbf",
    "K\xf6ln",
    "K\xc3",
    "\xc0\xaf",
    "\xe0\x80\xaf",
    "\xed\xa0\x80x",
    "\xf4\x90\x80\x80",
    "\xff\xfe",
    "a\nb",
    "a\x7f"
    "b",
    "a\xc2\x85"
    "b",
    "a\xe2\x80\xa8"
    "b",
    "\xef\xb7\x90",
    "\xef\xbf\xbe",
};

// A name as the folder reading showed it when it decoded first and then
// looked for characters to show as "?".
QString shownBefore(const QByteArray &raw)
{
    // The reference for the shown text: decode first, then put "?" for control characters;
    // displayName, shownAsStored and the expected search order are all checked against it.
    return withoutControlCharacters(decodedName(raw));
}

} // namespace

class TestFolderSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void attributeMasks_data();
    void attributeMasks();
    void attributeBits();
    void wildcards_data();
    void wildcards();
    void relativePatternUsesCurrentFolder();
    void folderThatCannotBeSearched();
    void unreadableFolder();
    void namesKeptRaw();
    void leadingFeffIsPartOfTheName();
    void awkwardNamesShownAsBefore_data();
    void awkwardNamesShownAsBefore();
    void awkwardNamesInLongNamesShownAsBefore();
    void awkwardNamesInTheOrderAsBefore();
    void namesAlikeForLongInTheOrderAsBefore();
    void signsAfterLetters();
};

void TestFolderSearch::attributeMasks_data()
{
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<QStringList>("expected");
    // A link to a folder counts as a folder; "." and ".." are folders but not hidden.
    QTest::newRow("63 passes everything")
        << quint32(MaskEverything)
        << QStringList{".", "..", ".hidden", ".hiddendir", "file.txt", "link", "Ordner"};
    // Only the hidden file passes; the hidden folder, the link to a folder, "." and ".." all go,
    // since each counts as a folder.
    QTest::newRow("47 leaves out folders")
        << quint32(MaskNoFolders) << QStringList{".hidden", "file.txt"};
    // Both dot-names are dropped, while "." and ".." stay.
    QTest::newRow("16 leaves out hidden entries")
        << quint32(MaskNothingHidden) << QStringList{".", "..", "file.txt", "link", "Ordner"};
}

void TestFolderSearch::attributeMasks()
{
    QFETCH(quint32, mask);
    QFETCH(QStringList, expected);
    FolderFixture fx;
    fx.file("file.txt");
    fx.folder("Ordner");
    fx.file(".hidden");
    fx.folder(".hiddendir");
    fx.link("link", "Ordner");
    // Results come in search order, for example ".hidden" before "file.txt" because "." sorts
    // before letters.
    QCOMPARE(found(fx.path("*"), mask), expected);
}

void TestFolderSearch::attributeBits()
{
    FolderFixture fx;
    fx.file("file.txt");
    fx.file(".hidden");
    fx.folder("Ordner");
    fx.link("link", "Ordner");
    fx.link("dangling", "nowhere");
    QHash<QString, quint32> bits;
    FolderSearch search;
    QVERIFY(search.findFirst(fx.path("*"), MaskEverything));
    do
        bits.insert(search.entry().name, search.entry().attributes);
    while (search.findNext());
    search.close();

    // A plain file carries only the archive bit; a leading dot adds the hidden bit.
    QCOMPARE(bits.value("file.txt"), quint32(AttrArchive));
    QCOMPARE(bits.value(".hidden"), quint32(AttrArchive | AttrHidden));
    QCOMPARE(bits.value("Ordner"), quint32(AttrDirectory));
    // The link reports the bits of the folder it leads to.
    QCOMPARE(bits.value("link"), quint32(AttrDirectory));
    QCOMPARE(bits.value("."), quint32(AttrDirectory));
    // The target does not exist, so the link is not a folder; only that bit is checked.
    QCOMPARE(bits.value("dangling") & AttrDirectory, 0u);
}

void TestFolderSearch::wildcards_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("expected");
    const QStringList files{"Äpfel.MP3", "äPFEL.mp3", "readme", "a.b.c", "x1.txt", "x12.txt"};
    // Äpfel.MP3 and äPFEL.mp3 upper-case alike, so the bytes decide: C3 84 comes before C3 A4,
    // which puts Äpfel.MP3 first.
    QTest::newRow("* takes all, dots first, then by name ignoring case")
        << "*"
        << (QStringList{".", ".."} +
            QStringList{"a.b.c", "readme", "x1.txt", "x12.txt", "Äpfel.MP3", "äPFEL.mp3"});
    // A name without a dot, such as "readme", still matches "*.*".
    QTest::newRow("*.* also takes a name without a dot")
        << "*.*"
        << (QStringList{".", ".."} +
            QStringList{"a.b.c", "readme", "x1.txt", "x12.txt", "Äpfel.MP3", "äPFEL.mp3"});
    QTest::newRow("name.* takes the bare name") << "readme.*" << QStringList{"readme"};
    QTest::newRow("case of umlauts ignored") << "ÄPF*" << QStringList{"Äpfel.MP3", "äPFEL.mp3"};
    QTest::newRow("extension, any case") << "*.Mp3" << QStringList{"Äpfel.MP3", "äPFEL.mp3"};
    // x12.txt is left out because "?" takes exactly one character.
    QTest::newRow("? is one character") << "x?.txt" << QStringList{"x1.txt"};
    QTest::newRow("* any run") << "x*.txt" << QStringList{"x1.txt", "x12.txt"};
    QTest::newRow("last part after several dots") << "*.c" << QStringList{"a.b.c"};
    QTest::newRow("nothing matches") << "*.jpg" << QStringList{};
}

void TestFolderSearch::wildcards()
{
    QFETCH(QString, mask);
    QFETCH(QStringList, expected);
    FolderFixture fx;
    for (const char *name : {"Äpfel.MP3", "äPFEL.mp3", "readme", "a.b.c", "x1.txt", "x12.txt"})
        fx.file(name);
    // The mask is encoded to local bytes so that the umlauts reach the search as a file name
    // would; 63 is the mask that passes everything.
    QCOMPARE(found(fx.root() + '/' + QFile::encodeName(mask), 63), expected);
}

void TestFolderSearch::relativePatternUsesCurrentFolder()
{
    FolderFixture fx;
    fx.folder("Musik");
    fx.file("Musik/lied.mp3");
    const QByteArray before = QFile::encodeName(QDir::currentPath());
    // The current folder belongs to the whole process; it is restored before the comparison so
    // that a mismatch, which leaves the slot, does not leave it changed.
    QVERIFY(::chdir(fx.root().constData()) == 0);
    const QStringList names = found("Musik/*.mp3", 63);
    QVERIFY(::chdir(before.constData()) == 0);
    QCOMPARE(names, QStringList{"lied.mp3"});
}

void TestFolderSearch::folderThatCannotBeSearched()
{
    FolderFixture fx;
    fx.file("file.txt");
    FolderSearch search;
    // A missing folder and a plain file used as a folder both make findFirst fail.
    QVERIFY(!search.findFirst(fx.path("missing/*"), 63));
    QVERIFY(!search.findFirst(fx.path("file.txt/*"), 63));
    QVERIFY(search.findFirst(fx.path("*"), 63)); // the folder itself is fine
}

void TestFolderSearch::unreadableFolder()
{
    FolderFixture fx;
    fx.folder("locked");
    fx.file("locked/secret.txt");
    // The root is opened to everyone and only "locked" is closed, so the failure can only come
    // from the locked folder.
    QVERIFY(::chmod(fx.root().constData(), 0755) == 0);
    QVERIFY(::chmod(fx.path("locked").constData(), 0000) == 0);
    // Run as an ordinary user, since a privileged process could read the folder despite its mode.
    const bool ok = asOrdinaryUser([&] {
        FolderSearch search;
        return !search.findFirst(fx.path("locked/*"), 63);
    });
    // Permissions come back before the verdict, so a failing check does not leave the folder
    // locked.
    QVERIFY(::chmod(fx.path("locked").constData(), 0755) == 0);
    QVERIFY(ok);
}

void TestFolderSearch::namesKeptRaw()
{
    FolderFixture fx;
    const QByteArray latin1Name("K\xf6ln.txt"); // Latin-1, not valid UTF-8
    fx.file(latin1Name);
    fx.file("zwei\nZeilen.txt");
    FolderSearch search;
    // Mask 47 keeps folders out, so "." and ".." do not appear and the Latin-1 name comes first:
    // "K" sorts before "Z".
    QVERIFY(search.findFirst(fx.path("*.txt"), 47));
    QCOMPARE(search.entry().rawName, latin1Name);
    // The stray F6 byte shows as U+FFFD, while rawName keeps the stored bytes.
    QCOMPARE(search.entry().name, QString::fromUtf8("K\xef\xbf\xbdln.txt"));
    QVERIFY(search.findNext());
    QCOMPARE(search.entry().rawName, QByteArray("zwei\nZeilen.txt"));
    QCOMPARE(search.entry().name, QStringLiteral("zwei?Zeilen.txt"));
    QVERIFY(!search.findNext());
}

void TestFolderSearch::leadingFeffIsPartOfTheName()
{
    // EF BB BF opening a name is the character U+FEFF, not a byte order mark to drop.
    const QByteArray feffBytes("\xef\xbb\xbf");
    const QString feff(QChar(0xfeff));
    FolderFixture fx;
    fx.file(feffBytes + "a");
    fx.file(feffBytes);
    // The bare U+FEFF comes first because a name that is the start of another sorts before it.
    QCOMPARE(found(fx.path("*"), 47), (QStringList{feff, feff + "a"}));
    // "a" finds nothing, because the leading U+FEFF belongs to the name.
    QCOMPARE(found(fx.path("a"), 47), QStringList{});
    QCOMPARE(found(fx.path("?a"), 47), QStringList{feff + "a"});
    // The trailing "A" still matches "a", since matching ignores case after the U+FEFF too.
    QCOMPARE(found(fx.path(feffBytes + "A"), 47), QStringList{feff + "a"});
    QCOMPARE(found(fx.path("?"), 47), QStringList{feff});
}

void TestFolderSearch::awkwardNamesShownAsBefore_data()
{
    QTest::addColumn<QByteArray>("raw");
    for (const QByteArray &raw : awkwardNames)
        QTest::newRow(raw.toHex(' ').constData()) << raw;
}

void TestFolderSearch::awkwardNamesShownAsBefore()
{
    QFETCH(QByteArray, raw);
    // Starting from true makes the check fail when displayName never writes the flag for a name
    // needing no replacement.
    bool replaced = true;
    QCOMPARE(displayName(raw, &replaced), shownBefore(raw));
    // The flag must be set exactly when the "?" pass changed the decoded name.
    QCOMPARE(replaced, shownBefore(raw) != decodedName(raw));
    // A name counts as shown as stored only when encoding the shown text again gives back the raw
    // bytes.
    QCOMPARE(shownAsStored(raw), nativeName(shownBefore(raw)) == raw);
    FolderFixture fx;
    fx.file(raw);
    QCOMPARE(found(fx.path("*"), MaskNoFolders), QStringList{shownBefore(raw)});
}

// Long names are read eight and sixteen bytes at a time: each awkward name at
// every place of a longer one, and the neighbours of the characters shown as "?".
void TestFolderSearch::awkwardNamesInLongNamesShownAsBefore()
{
    QList<QByteArray> insides = awkwardNames;
    insides +=
        {"\x01",         "\x1f",         "\x20",         "\x7e",         "\xc2\x9f",    "\xc2\xa0",
         "\xe2\x80\xa7", "\xe2\x80\xa9", "\xe2\x80\xaa", "\xef\xb7\x91", "\xef\xb7\x92"};
    // Every place in and around the first blocks of sixteen, and about the
    // longest name a file system holds, two-byte characters across its blocks.
    QList<QByteArray> starts;
    // Prefixes of 0 to 17 bytes place the inner name at every offset of the first sixteen-byte
    // block and one beyond it.
    for (int before = 0; before <= 17; ++before)
        starts.append(QByteArray("ABCDEFGHIJKLMNOPQ", before));
    // For 238 this gives 119 "x" bytes and 59 two-byte "ä", 237 bytes in all; 257 gives 128 plus
    // 128, so the "ä" pairs cross block edges near the longest names.
    for (int before : {238, 239, 240, 241, 246, 247, 254, 255, 256, 257})
        starts.append(QByteArray(before / 2, 'x') +
                      QByteArray(before / 4, 'a').replace("a", "\xc3\xa4"));
    for (const QByteArray &inside : insides) {
        for (const QByteArray &start : starts) {
            // The tail puts a control-free run after the inner name, so the bytes following it are
            // read too.
            const QByteArray raw = start + inside + "~ a.mp3 zZ";
            bool replaced = true;
            QCOMPARE(displayName(raw, &replaced), shownBefore(raw));
            QCOMPARE(replaced, shownBefore(raw) != decodedName(raw));
            QCOMPARE(shownAsStored(raw), nativeName(shownBefore(raw)) == raw);
        }
    }
}

namespace {

// By the shown name upper-cased unit by unit and compared by units, then by the bytes.
QStringList inTheSearchOrder(QList<QByteArray> names)
{
    // Upper-cases one UTF-16 unit at a time, so no mapping can change the length of the name.
    const auto upperUnits = [](const QString &name) {
        QString upper = name;
        for (QChar &unit : upper)
            unit = unit.toUpper();
        return upper;
    };
    // Names with equal upper-cased text fall back to their bytes: "A" (41) comes before "a" (61).
    std::sort(names.begin(), names.end(), [&](const QByteArray &a, const QByteArray &b) {
        const int byName = QString::compare(upperUnits(shownBefore(a)), upperUnits(shownBefore(b)),
                                            Qt::CaseSensitive);
        return byName != 0 ? byName < 0 : a < b;
    });
    // "." and ".." head the list, as the search gives them first when the mask passes folders.
    QStringList expected{".", ".."};
    for (const QByteArray &raw : names)
        expected.append(shownBefore(raw));
    return expected;
}

} // namespace

void TestFolderSearch::awkwardNamesInTheOrderAsBefore()
{
    FolderFixture fx;
    for (const QByteArray &raw : awkwardNames)
        fx.file(raw);
    QCOMPARE(found(fx.path("*"), MaskEverything), inTheSearchOrder(awkwardNames));
}

// Names alike for their first eight and more characters, some the beginning
// of others, some differing in case alone, ASCII and not side by side.
void TestFolderSearch::namesAlikeForLongInTheOrderAsBefore()
{
    QList<QByteArray> names;
    // Five stems, nine middles and five endings make 225 names that share at least their first
    // eight characters.
    for (const char *a :
         {"Aufnahme", "aufnahme", "AUFNAHME", "Aufnahme\xc3\xa4", "Aufnahme\xc3\x84"}) {
        for (const char *b :
             {"", " 0001", " 0001 ", " 0002", " 001", " 0010", "_1", "[1", "\xc3\x9f"}) {
            for (const char *c : {"", "x", "X", ".mp3",
                                  " \xe2\x80\x93 Gr\xc3\xbc\xc3\x9f"
                                  "e"})
                names.append(QByteArray(a) + b + c);
        }
    }
    FolderFixture fx;
    for (const QByteArray &raw : names)
        fx.file(raw);
    QCOMPARE(found(fx.path("*"), MaskEverything), inTheSearchOrder(names));
}

// Upper-cased, "_" and "[" lie between "Z" and the umlauts.
void TestFolderSearch::signsAfterLetters()
{
    FolderFixture fx;
    for (const char *name : {"\xc3\x84rger", "_Sampler", "Zebra", "[2003] Live", "abc", "^x"})
        fx.folder(name);
    // Upper-cased, "ABC" comes before "ZEBRA"; "[" (5B), "^" (5E) and "_" (5F) lie after "Z" (5A)
    // but before "Ä" (C4).
    QCOMPARE(found(fx.path("*"), MaskEverything),
             (QStringList{".", "..", "abc", "Zebra", "[2003] Live", "^x", "_Sampler",
                          QStringLiteral("Ärger")}));
}

QTEST_GUILESS_MAIN(TestFolderSearch)
#include "tst_foldersearch.moc"
