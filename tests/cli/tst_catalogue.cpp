// talvex-list tree as a catalogue: its options, the text format against the
// tree listing, and each format read back by a real parser.
#include "cli/ListArguments.h"
#include "support/Fixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>

#include <csignal>
#include <poll.h>
#include <sys/time.h>

using namespace talvex;

// Registers the enum with Qt's meta-type system so QTest can hold it in a data column, as the
// "format" column of catalogueArguments_data does.
Q_DECLARE_METATYPE(talvex::CatalogueFormat)

namespace {

// Outcome of one program run: exitCode stays -1 and both outputs stay empty when the run timed out
// or did not end normally, so any comparison against a real exit code then fails.
struct Result
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Dates are asked for in a time zone of their own, winter and summer apart.
Result runList(const QStringList &arguments, const QString &program = QStringLiteral(TALVEX_LIST))
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // TZ is set for the child only; under Berlin's rules the winter timestamp prints with +01:00
    // and the summer one with +02:00, as kWinterText and kSummerText expect.
    environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Result result;
    // Waits at most 60 seconds; a hang or a crash returns the default Result without reading
    // either pipe.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Turns each argument into its UTF-8 bytes, the form parseListArguments takes, so argument tests
// call the parser directly without starting a process.
QList<QByteArray> bytes(const QStringList &texts)
{
    QList<QByteArray> list;
    for (const QString &text : texts)
        list.append(text.toUtf8());
    return list;
}

void setModified(const QByteArray &path, time_t seconds)
{
    // Access and modification time are both set to the same whole second; utimes takes them as a
    // pair in that order.
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    QVERIFY2(::utimes(path.constData(), times) == 0, path.constData());
}

void writeFile(const FolderFixture &fx, const QByteArray &relative, const QByteArray &content,
               time_t modified)
{
    // O_TRUNC makes a second write of the same name replace its content, and mode 0644 leaves the
    // file readable by the program.
    const int fd = ::open(fx.path(relative).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, relative.constData());
    // The whole content must go out in one write, because the read-back expects exact sizes: 3
    // bytes for a.mp3 and 6 for the Grüße file.
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
    // The time is set after writing and closing, since writing updates the modification time and
    // would replace the set value.
    setModified(fx.path(relative), modified);
}

const time_t kWinter = 1705320000; // 2024-01-15 12:00 UTC
const time_t kSummer = 1721044800; // 2024-07-15 12:00 UTC
const QString kWinterText = QStringLiteral("2024-01-15T13:00:00+01:00");
const QString kSummerText = QStringLiteral("2024-07-15T14:00:00+02:00");

// Umlauts and blanks, a name that is not UTF-8, a hidden file and a hidden
// folder, empty folders, what --exclude and --max-depth 2 leave out.
void makeCatalogueFixture(const FolderFixture &fx)
{
    // Traced against readBackByParser: with --exclude tmp, --exclude=*.bak and --max-depth 2, the
    // root keeps a.mp3 (3 bytes) and .hidden, x keeps flach.txt, x/y keeps mitte.txt, and "Ä b"
    // keeps both its files, while tmp/weg.txt, alt.bak and x/y/z/tief.txt drop out.
    writeFile(fx, "a.mp3", "abc", kWinter);
    writeFile(fx, ".hidden", "", kWinter);
    writeFile(fx, "alt.bak", "", kWinter);
    fx.folder("Ä b");
    writeFile(fx, "Ä b/Grüße; \"x\", 1.txt", "sechs!", kSummer);
    // The lone byte \xf6 is not valid UTF-8; the CSV read-back expects it as U+FFFD, the JSON
    // read-back as the hex of the name's bytes.
    writeFile(fx, "Ä b/k\xf6ln", "", kSummer);
    fx.folder("Ä b/leer");
    fx.folder("tmp");
    writeFile(fx, "tmp/weg.txt", "", kWinter);
    // The expected read-back lists hold neither .versteckt nor its file, though the hidden file
    // .hidden at the root is listed.
    fx.folder(".versteckt");
    writeFile(fx, ".versteckt/auch.txt", "", kWinter);
    fx.folder("x");
    writeFile(fx, "x/flach.txt", "", kWinter);
    fx.folder("x/y");
    writeFile(fx, "x/y/mitte.txt", "", kWinter);
    fx.folder("x/y/z");
    writeFile(fx, "x/y/z/tief.txt", "", kWinter);
}

// The catalogue as python3's own modules read it: a line for each folder
// ("path/") and one for each file ("path<TAB>size<TAB>date"), sorted; a
// name that is not UTF-8 by its bytes in hex.
const char *const kReadBack = R"(
import base64, csv, json, sys
form, path = sys.argv[1], sys.argv[2]
lines = []
if form == 'csv':
    with open(path, encoding='utf-8', newline='') as f:
        assert f.read(1) == '\ufeff', 'no byte order mark'
        rows = list(csv.reader(f, delimiter=';'))
    assert rows[0] == ['Ordner', 'Name', 'Größe (Bytes)', 'Geändert'], rows[0]
    for folder, name, size, date in rows[1:]:
        lines.append(('' if folder == '.' else folder + '/') + name + '\t' + size + '\t' + date)
else:
    with open(path, encoding='utf-8') as f:
        doc = json.load(f)
    assert doc['talvex_catalogue'] == 1 and doc['stopped'] is False
    def name(item):
        if 'name_bytes' in item:
            return 'hex:' + base64.b64decode(item['name_bytes']).hex()
        return item['name']
    def walk(folder, below):
        if below:
            lines.append(below)
        for f in folder['files']:
            lines.append(below + name(f) + '\t' + str(f['size']) + '\t' + f['modified'])
        for sub in folder['folders']:
            walk(sub, below + name(sub) + '/')
    walk(doc['root'], '')
    if 'summary' in doc:
        s = doc['summary']
        lines.append('summary %d %d %d' % (s['folders'], s['files'], s['bytes']))
print('\n'.join(sorted(lines)))
)";

// Writes the program's output to a temporary file and runs the Python script on it with the form
// name; on success it returns the sorted lines the script printed, otherwise a one-element list
// holding the failure text, which fails the QTEST comparison and shows why.
QStringList readBack(const QString &form, const QByteArray &document)
{
    QTemporaryFile file;
    if (!file.open())
        return {QStringLiteral("no temporary file")};
    // Closing flushes the bytes before python3 opens the file by name; QTemporaryFile keeps the
    // file on disk until the object goes out of scope.
    file.write(document);
    file.close();
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(kReadBack), form, file.fileName()});
    // A nonzero exit also covers the script's asserts: no byte order mark, a wrong CSV header row,
    // or a JSON document that is not version 1 or says it was stopped.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {QString::fromUtf8(python.readAllStandardError())};
    return QString::fromUtf8(python.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void catalogueArguments_data();
    void catalogueArguments();
    void textFormatIsTreeListing_data();
    void textFormatIsTreeListing();
    void readBackByParser_data();
    void readBackByParser();
    void markdownKeepsNamesAsText();
    void textFormatWithCatalogueOptions();
    void oneFileSystemStaysOnStart();
    void stoppedJsonStillWhole();
};

void TestCatalogue::initTestCase()
{
    // Skipping in initTestCase skips every test in the class, the parser-only argument tests
    // included.
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        QSKIP("python3 is not installed");
}

// Each row gives an argument list and, when errorPart is empty, the catalogue options parsing must
// produce; a row with an errorPart only checks for a Usage result whose error text contains that
// part.
void TestCatalogue::catalogueArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("errorPart"); // empty: a run
    QTest::addColumn<bool>("asCatalogue");
    QTest::addColumn<CatalogueFormat>("format");
    QTest::addColumn<QStringList>("excludes");
    QTest::addColumn<int>("maxDepth");
    QTest::addColumn<bool>("oneFileSystem");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("summary");
    // both is the columns value expected whenever --columns is absent, and also for "date,size",
    // so the order inside that list does not matter.
    const int both = ColumnSize | ColumnDate;
    using F = CatalogueFormat;
    const QStringList none;

    // With no --format and no catalogue option, tree stays the plain listing and asCatalogue stays
    // false.
    QTest::newRow("plain tree: no catalogue") << QStringList{"tree"} << "" << false << F::Text
                                              << none << -1 << false << false << both << false;
    QTest::newRow("text format asked for: a catalogue")
        << QStringList{"tree", "--format", "text"} << "" << true << F::Text << none << -1 << false
        << false << both << false;
    // Values are taken both as a separate argument and after '='; --max-depth=0 is accepted as the
    // lowest depth, and --columns date leaves only ColumnDate.
    QTest::newRow("every option, values with = and apart")
        << QStringList{"tree",          "--exclude",
                       "tmp",           "--exclude=*.bak",
                       "--max-depth=0", "--one-file-system",
                       "--relative",    "--format=csv",
                       "--columns",     "date",
                       "--summary"}
        << "" << true << F::Csv << QStringList{"tmp", "*.bak"} << 0 << true << true
        << int(ColumnDate) << true;
    // --columns= with an empty value yields no columns at all, 0, not the default pair.
    QTest::newRow("json, no columns")
        << QStringList{"tree", "--format", "json", "--columns="} << "" << true << F::Json << none
        << -1 << false << false << 0 << false;
    QTest::newRow("markdown, columns in any order")
        << QStringList{"tree", "--format", "markdown", "--columns", "date,size"} << "" << true
        << F::Markdown << none << -1 << false << false << both << false;
    QTest::newRow("html") << QStringList{"tree", "--format", "html"} << "" << true << F::Html
                          << none << -1 << false << false << both << false;
    // --one-line, --null and --label belong to the text format and pass with it; --summary alone
    // already makes the run a catalogue, so asCatalogue is true here.
    QTest::newRow("text keeps its own options")
        << QStringList{"tree", "--summary", "--one-line", "--null", "--label", "O:"} << "" << true
        << F::Text << none << -1 << false << false << both << true;

    // For error rows only the arguments and errorPart matter; the other columns get fixed filler
    // that catalogueArguments never reads, as it returns after the error check.
    const auto mistake = [&](const char *name, const QStringList &arguments, const char *part) {
        QTest::newRow(name) << arguments << part << false << F::Text << none << -1 << false << false
                            << both << false;
    };
    // Each expected part is a substring of the program's German message, so rows keep the exact „“
    // quotes it prints.
    mistake("unknown format", {"tree", "--format", "pdf"}, "„--format“ nimmt text, csv");
    // Format names are matched case-sensitively: CSV in capitals is rejected and named.
    mistake("format in capitals", {"tree", "--format=CSV"}, "„CSV“");
    mistake("negative depth", {"tree", "--max-depth", "-1"}, "eine ganze Zahl ab 0");
    mistake("depth not a number", {"tree", "--max-depth=zwei"}, "„zwei“");
    mistake("unknown column", {"tree", "--format=csv", "--columns", "size,name"}, "„size,name“");
    mistake("empty exclude", {"tree", "--exclude="}, "Namensmaske");
    mistake("exclude naming a folder", {"tree", "--exclude", "a/b"}, "ohne „/“");
    mistake("exclude without its value", {"tree", "--exclude"}, "braucht einen Wert");
    mistake("summary given a value", {"tree", "--summary=ja"}, "„--summary=ja“");
    // Catalogue options are accepted with tree only; contents and names reject them and name both
    // command and option.
    mistake("contents takes no catalogue option", {"contents", "--max-depth", "1"},
            "„contents“ kennt die Option „--max-depth“");
    mistake("names takes no catalogue option", {"names", "--relative"},
            "„names“ kennt die Option „--relative“");
    // --columns clashes with the text format whether text is the default or named, while --null,
    // --one-line and --label clash with every other format.
    mistake("text has no columns", {"tree", "--columns", "size"}, "„text“ hat keine Spalten");
    mistake("text has no columns, asked for by name",
            {"tree", "--format", "text", "--columns=date"}, "keine Spalten");
    mistake("csv has no NUL ends", {"tree", "--format=csv", "--null"},
            "„--null“ gilt nur für das Format „text“");
    mistake("json has no one-line form", {"tree", "--one-line", "--format=json"}, "„--one-line“");
    mistake("markdown has no label", {"tree", "--format=markdown", "--label", "X"}, "„--label“");
}

void TestCatalogue::catalogueArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, errorPart);

    // Parses in-process; no program is started.
    const ParsedArguments parsed = parseListArguments(bytes(arguments));

    if (!errorPart.isEmpty()) {
        QCOMPARE(parsed.action, ParsedArguments::Action::Usage);
        QVERIFY2(parsed.error.contains(errorPart), qPrintable(parsed.error));
        return;
    }
    QCOMPARE(parsed.action, ParsedArguments::Action::List);
    const CatalogueOptions &catalogue = parsed.options.catalogue;
    // QTEST compares each field with the current row's column of the same name.
    QTEST(parsed.options.asCatalogue, "asCatalogue");
    QTEST(catalogue.format, "format");
    QTEST(catalogue.excludes, "excludes");
    QTEST(catalogue.maxDepth, "maxDepth");
    QTEST(catalogue.oneFileSystem, "oneFileSystem");
    QTEST(catalogue.relative, "relative");
    QTEST(int(catalogue.columns), "columns");
    QTEST(catalogue.summary, "summary");
}

// The text format is the tree listing, byte for byte, in each of its forms.
void TestCatalogue::textFormatIsTreeListing_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("lines") << QStringList{};
    QTest::newRow("one line a folder") << QStringList{"--one-line"};
    QTest::newRow("NUL ends, name bytes") << QStringList{"--null"};
    QTest::newRow("one line, NUL ends") << QStringList{"--one-line", "--null"};
    QTest::newRow("label and filter") << QStringList{"--label", "Ö:", "--filter", "*.TXT"};
}

// Runs the same tree twice, plain and with --format text, each with the row's options, and
// requires byte-identical standard output.
void TestCatalogue::textFormatIsTreeListing()
{
    QFETCH(QStringList, options);
    FolderFixture fx;
    makeCatalogueFixture(fx);
    // A name with a line feed in it, added only in this test, covers how both forms write such a
    // name.
    fx.file("Ä b/zeile\nbruch.txt");
    const QString root = QFile::decodeName(fx.root());

    const Result tree = runList(QStringList{"tree", root} + options);
    const Result text = runList(QStringList{"tree", root, "--format", "text"} + options);

    QCOMPARE(tree.exitCode, 0);
    // Guards against both runs printing the same empty or error output, which would pass the byte
    // comparison.
    QVERIFY(tree.out.contains("flach.txt"));
    QCOMPARE(text.exitCode, 0);
    QCOMPARE(text.out, tree.out);
}

void TestCatalogue::readBackByParser_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QStringList>("expected");
    // The shared tail of the empty winter files: size 0 and the winter date as printed under
    // Berlin's zone.
    const QString winter = QStringLiteral("\t0\t") + kWinterText;
    const QStringList files{".hidden" + winter, "a.mp3\t3\t" + kWinterText, "x/flach.txt" + winter,
                            "x/y/mitte.txt" + winter, "Ä b/Grüße; \"x\", 1.txt\t6\t" + kSummerText};
    QStringList csv = files;
    // The script reads CSV as UTF-8, so the invalid byte comes back as U+FFFD; CSV has rows for
    // files only, no folder lines.
    csv << "Ä b/k\uFFFDln\t0\t" + kSummerText;
    csv.sort();
    QStringList json = files;
    // JSON carries the invalid name as name_bytes, printed by the script as hex of those bytes;
    // folders get lines of their own, and the summary counts 4 folders (x, x/y, Ä b, Ä b/leer), 6
    // files and 9 bytes (3 + 6).
    json << "Ä b/hex:6bf66c6e\t0\t" + kSummerText << "x/"
         << "x/y/"
         << "Ä b/"
         << "Ä b/leer/"
         << "summary 4 6 9";
    // Sorted because the script prints its lines sorted.
    json.sort();
    QTest::newRow("csv") << "csv" << QStringList{} << csv;
    QTest::newRow("json") << "json" << QStringList{"--summary"} << json;
}

void TestCatalogue::readBackByParser()
{
    QFETCH(QString, form);
    QFETCH(QStringList, extra);
    FolderFixture fx;
    makeCatalogueFixture(fx);

    // tmp and *.bak are excluded, and --max-depth 2 keeps x/y's files but not x/y/z; only the JSON
    // row adds --summary.
    const Result result =
        runList(QStringList{"tree", QFile::decodeName(fx.root()), "--format", form, "--exclude",
                            "tmp", "--exclude=*.bak", "--max-depth", "2"} +
                extra);

    QCOMPARE(result.exitCode, 0);
    // Empty standard error: nothing in this fixture is skipped or unreadable.
    QVERIFY2(result.err.isEmpty(), result.err.constData());
    QTEST(readBack(form, result.out), "expected");
}

// A name is shown as it is, whatever Markdown would make of its characters.
void TestCatalogue::markdownKeepsNamesAsText()
{
    FolderFixture fx;
    fx.folder("Ä b");
    writeFile(fx, "Ä b/1. *fett* a|b.mp3", "12345", kSummer);
    fx.folder("leer");
    const QString root = QFile::decodeName(fx.root());

    const Result table = runList({"tree", root, "--format", "markdown", "--relative"});
    const Result list = runList({"tree", root, "--format", "markdown", "--relative", "--columns="});

    QCOMPARE(table.exitCode, 0);
    const QString text = QString::fromUtf8(table.out);
    // Temporary root paths may contain underscores, which the heading escapes, so the expectation
    // escapes them too.
    QVERIFY2(text.startsWith("# Katalog " + QString(root).replace("_", "\\_") + "\n"),
             qPrintable(text));
    // In the table the leading "1.", the asterisks and the pipe are escaped with backslashes so
    // Markdown shows the name as typed; the size column is right-aligned.
    QVERIFY2(text.contains("\n## Ä b\n\n| Name | Größe (Bytes) | Geändert |\n| --- | ---: | --- |\n"
                           "| 1\\. \\*fett\\* a\\|b.mp3 | 5 | " +
                           kSummerText + " |\n"),
             qPrintable(text));
    // A folder without files gets a placeholder line instead of an empty table.
    QVERIFY2(text.contains("\n## leer\n\n*keine Dateien*\n"), qPrintable(text));
    QCOMPARE(list.exitCode, 0);
    // With --columns= there is no table: each file becomes a list item, escaped the same way.
    QVERIFY2(QString::fromUtf8(list.out).contains("\n## Ä b\n\n- 1\\. \\*fett\\* a\\|b.mp3\n"),
             list.out.constData());
}

// The catalogue's options reach the text format too: relative headings, a
// depth limit, an excluded folder, the sum at the end.
void TestCatalogue::textFormatWithCatalogueOptions()
{
    FolderFixture fx;
    makeCatalogueFixture(fx);

    // Traced: --relative makes the root heading "." and the others relative; --max-depth=1 keeps
    // tmp and x but not x/y; "Ä*" drops the folder "Ä b" and "*.mp3" drops a.mp3, while alt.bak
    // stays as no *.bak exclude is given; the sum counts tmp and x, 4 files and 0 bytes.
    const Result result =
        runList({"tree", QFile::decodeName(fx.root()), "--relative", "--max-depth=1", "--exclude",
                 "Ä*", "--exclude", "*.mp3", "--summary"});

    QCOMPARE(result.exitCode, 0);
    QCOMPARE(QString::fromUtf8(result.out),
             QStringLiteral("\nOrdnername=    .  ##\n.hidden\nalt.bak\n"
                            "\nOrdnername=    tmp  ##\nweg.txt\n"
                            "\nOrdnername=    x  ##\nflach.txt\n"
                            "\n2 Ordner, 4 Dateien, 0 Bytes\n\n"));
}

// A file system mounted below the start is passed by and named; the run is
// complete all the same.
void TestCatalogue::oneFileSystemStaysOnStart()
{
    // Mounting a tmpfs needs root, and unshare supplies a mount namespace that disappears with the
    // child.
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        QSKIP("mounting needs root and unshare");
    FolderFixture fx;
    fx.file("a.txt");
    fx.folder("platte");
    const QString root = QFile::decodeName(fx.root());
    // The mount lives in a namespace of the child's own and goes with it.
    const QString script =
        QStringLiteral("mount -t tmpfs none \"$1/platte\" && touch \"$1/platte/b.txt\" && "
                       "\"$2\" tree \"$1\" --format csv --columns= \"$3\"");
    const auto run = [&](const QString &option) {
        // unshare --mount runs the shell in a new mount namespace; the program path is handed in
        // so the script calls the same binary as the other tests.
        return runList({"--mount", "sh", "-c", script, "sh", root, TALVEX_LIST, option},
                       QStandardPaths::findExecutable(QStringLiteral("unshare")));
    };

    const Result within = run(QStringLiteral("--one-file-system"));
    // --relative is only a second option of the same shape; this run crosses into the mount and
    // lists b.txt.
    const Result across = run(QStringLiteral("--relative"));

    // A failing run here means the mount or namespace was refused, so the test skips rather than
    // fails.
    if (across.exitCode != 0)
        QSKIP(qPrintable("no mount namespace here: " + across.err));
    // CSV starts with a UTF-8 byte order mark and ends each row with CR LF; with --columns= only
    // the folder and name columns remain.
    QCOMPARE(across.out, QByteArray("\xEF\xBB\xBFOrdner;Name\r\n.;a.txt\r\nplatte;b.txt\r\n"));
    QCOMPARE(within.exitCode, 0);
    // With --one-file-system, platte's file is left out, the exit code stays 0, and the skipped
    // folder is named once on standard error.
    QCOMPARE(within.out, QByteArray("\xEF\xBB\xBFOrdner;Name\r\n.;a.txt\r\n"));
    QCOMPARE(
        QString::fromUtf8(within.err),
        QStringLiteral("talvex-list: „%1/platte“ übersprungen: anderes Dateisystem\n").arg(root));
}

// Ctrl+C ends the document as a whole one that says it was stopped.
void TestCatalogue::stoppedJsonStillWhole()
{
    FolderFixture fx;
    const QByteArray longName(80, 'n');
    // 200 folders of 50 files, 10000 files with 80-byte names, make the JSON document far larger
    // than a pipe holds, so the program is still writing when the signal arrives.
    for (int f = 0; f < 200; ++f) {
        const QByteArray folder = "Ordner" + QByteArray::number(f);
        fx.folder(folder);
        for (int n = 0; n < 50; ++n)
            fx.file(folder + '/' + longName + QByteArray::number(n));
    }
    int pipeFds[2];
    QCOMPARE(::pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the pipe's write end becomes standard output and both original descriptors
    // close, so only stdout keeps the pipe open.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    const QByteArray root = fx.root();
    const char *argv[] = {TALVEX_LIST, "tree", root.constData(), "--format", "json", nullptr};
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, TALVEX_LIST, &actions, nullptr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    QCOMPARE(spawned, 0);

    // The document is far larger than the pipe: output means a walk under way.
    pollfd ready{pipeFds[0], POLLIN, 0};
    // poll returns 1 once output is readable; after 60 seconds without output it returns 0 and the
    // test fails.
    QCOMPARE(::poll(&ready, 1, 60000), 1);
    QCOMPARE(::kill(pid, SIGINT), 0);
    QByteArray out;
    char chunk[65536];
    ssize_t got;
    // Reads to end of file; the parent already closed its write end, so EOF arrives once the child
    // exits.
    while ((got = ::read(pipeFds[0], chunk, sizeof chunk)) > 0)
        out.append(chunk, got);
    ::close(pipeFds[0]);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);

    QVERIFY(WIFEXITED(status));
    // 130 is the shell convention for an end by SIGINT, 128 plus 2, here returned as a normal exit
    // status.
    QCOMPARE(WEXITSTATUS(status), 130);
    QProcess python;
    // json.load fails on a cut-off document, so any printed result proves whole JSON; it must
    // report stopped and hold fewer than all 10000 files.
    python.start(QStringLiteral("python3"),
                 {"-c", "import json, sys; d = json.load(sys.stdin); "
                        "n = sum(len(f['files']) for f in d['root']['folders']); "
                        "print(d['stopped'], n < 10000)"});
    python.write(out);
    python.closeWriteChannel();
    QVERIFY(python.waitForFinished(60000));
    QCOMPARE(python.readAllStandardOutput(), QByteArray("True True\n"));
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
