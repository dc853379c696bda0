// talvex-list on its own: how it reads its arguments, what it ends with, and
// how Ctrl+C stops a tree run.
#include "cli/ListCommand.h"
#include "support/AsOrdinaryUser.h"
#include "support/Fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <poll.h>

using namespace talvex;

// Registers the enum with Qt's meta-type system so QTest can hold it in the "action" column.
Q_DECLARE_METATYPE(talvex::ParsedArguments::Action)

namespace {

// exitCode stays -1 and both outputs stay empty when the run timed out or did not end normally.
struct Result
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// `modifier` runs in the child before the program starts (dropping rights, say).
Result runList(const QStringList &arguments, const std::function<void()> &modifier = {})
{
    QProcess process;
    // setChildProcessModifier runs the function in the forked child just before exec; without one
    // the child starts unchanged.
    if (modifier)
        process.setChildProcessModifier(modifier);
    process.start(QStringLiteral(TALVEX_LIST), arguments);
    Result result;
    // Waits at most 60 seconds; a hang or crash returns the default Result unread.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Turns arguments into UTF-8 bytes, the form parseListArguments takes.
QList<QByteArray> bytes(const QStringList &texts)
{
    QList<QByteArray> list;
    for (const QString &text : texts)
        list.append(text.toUtf8());
    return list;
}

} // namespace

class TestTalvexList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arguments_data();
    void arguments();
    void exitCodes_data();
    void exitCodes();
    void nulEndsEveryLine();
    void nulKeepsNameBytes_data();
    void nulKeepsNameBytes();
    void longTreeWrittenWhole_data();
    void longTreeWrittenWhole();
    void helpThatCannotBeWritten_data();
    void helpThatCannotBeWritten();
    void unreadableFolderNamedAndFailed();
    void treeReadsOnlyItsFolders();
    void interruptStopsTreeRun();
};

void TestTalvexList::arguments_data()
{
    using Action = ParsedArguments::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("listing");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("perLine");
    QTest::addColumn<bool>("nulEnds");
    QTest::addColumn<QString>("errorPart");
    const int names = int(Listing::Names);
    const int contents = int(Listing::Contents);
    const int tree = int(Listing::Tree);
    // The default label ends in three blanks; rows without --label expect it, along with filter
    // "*", perLine true, nulEnds false and an empty folder.
    const QString label = QStringLiteral("Ordnername=   ");

    QTest::newRow("names, the window's defaults")
        << QStringList{"names"} << Action::List << names << ""
        << "*" << label << true << false << "";
    // Options are taken before and after the folder; --one-line clears perLine, --null sets
    // nulEnds, and --label=... keeps everything after '=', trailing blank included.
    QTest::newRow("tree with everything, options before and after the folder")
        << QStringList{"tree",       "--filter",    "*.mp3", "/tmp/a b",
                       "--one-line", "--label=Ö: ", "--null"}
        << Action::List << tree << "/tmp/a b"
        << "*.mp3"
        << "Ö: " << false << true << "";
    // After "--" an argument counts as the folder even when it starts with dashes.
    QTest::newRow("a folder that looks like an option, after --")
        << QStringList{"contents", "--", "--filter"} << Action::List << contents << "--filter"
        << "*" << label << true << false << "";
    QTest::newRow("a label of blanks only stays")
        << QStringList{"contents", "--label", "  "} << Action::List << contents << ""
        << "*"
        << "  " << true << false << "";
    // --help is honoured before the command is checked, so the unknown command "nix" still yields
    // Help.
    QTest::newRow("help wins over a bad command")
        << QStringList{"nix", "--help"} << Action::Help << names << ""
        << "*" << label << true << false << "";
    QTest::newRow("version") << QStringList{"--version"} << Action::Version << names << ""
                             << "*" << label << true << false << "";

    // Usage rows check only the action and the error part; their other columns are filler.
    QTest::newRow("no command") << QStringList{} << Action::Usage << names << ""
                                << "*" << label << true << false << "Kein Befehl";
    QTest::newRow("unknown command") << QStringList{"baum"} << Action::Usage << names << ""
                                     << "*" << label << true << false << "„baum“";
    QTest::newRow("unknown option") << QStringList{"tree", "--tief"} << Action::Usage << tree << ""
                                    << "*" << label << true << false << "„--tief“";
    QTest::newRow("option without its value")
        << QStringList{"tree", "--filter"} << Action::Usage << tree << ""
        << "*" << label << true << false << "„--filter“ braucht einen Wert";
    // "--filter=" gives an empty value, which is rejected rather than taken as "*".
    QTest::newRow("empty filter") << QStringList{"contents", "--filter="} << Action::Usage
                                  << contents << ""
                                  << "" << label << true << false << "Filter ist leer";
    // Only one folder is accepted; the second one is named in the error.
    QTest::newRow("two folders") << QStringList{"tree", "a", "b"} << Action::Usage << tree << "a"
                                 << "*" << label << true << false << "„b“";
    QTest::newRow("a filter naming a folder")
        << QStringList{"tree", "--filter", "../*"} << Action::Usage << tree << ""
        << "*" << label << true << false << "ohne „/“";
    QTest::newRow("a label with a line break")
        << QStringList{"tree", "--label", "Ordner\nname"} << Action::Usage << tree << ""
        << "*" << label << true << false << "Zeilenumbruch";
    QTest::newRow("a label with a carriage return")
        << QStringList{"contents", "--label=a\rb"} << Action::Usage << contents << ""
        << "*" << label << true << false << "Zeilenumbruch";
    QTest::newRow("a switch given a value")
        << QStringList{"tree", "--one-line=ja"} << Action::Usage << tree << ""
        << "*" << label << true << false << "„--one-line=ja“";
    // perLine false here is never read, since Usage rows return before the field checks.
    QTest::newRow("names takes no listing options")
        << QStringList{"names", "--one-line"} << Action::Usage << names << ""
        << "*" << label << false << false << "„--one-line“";
}

void TestTalvexList::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(ParsedArguments::Action, action);
    QFETCH(QString, errorPart);

    const ParsedArguments parsed = parseListArguments(bytes(arguments));

    QCOMPARE(parsed.action, action);
    if (action == ParsedArguments::Action::Usage) {
        QVERIFY2(parsed.error.contains(errorPart), qPrintable(parsed.error));
        return;
    }
    // Help and Version carry nothing else to compare, so only the action is checked.
    if (action != ParsedArguments::Action::List)
        return;
    QTEST(int(parsed.options.listing), "listing");
    QTEST(QString::fromUtf8(parsed.options.folder), "folder");
    QTEST(parsed.options.filter, "filter");
    QTEST(parsed.options.label, "label");
    QTEST(parsed.options.perLine, "perLine");
    QTEST(parsed.options.nulEnds, "nulEnds");
}

void TestTalvexList::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errorPart");
    // Exit 1 when the folder cannot be opened, also when the path is a file (the program itself);
    // 2 for a usage error whose message points to --help; 0 for help.
    QTest::newRow("missing folder") << QStringList{"tree", "/nicht/da/Ordner"} << 1
                                    << "„/nicht/da/Ordner“ kann nicht geöffnet werden";
    QTest::newRow("a file is no folder")
        << QStringList{"names", TALVEX_LIST} << 1 << "kann nicht geöffnet werden";
    QTest::newRow("bad option") << QStringList{"contents", "--tief"} << 2 << "--help";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "";
}

void TestTalvexList::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, errorPart);

    const Result result = runList(arguments);

    QTEST(result.exitCode, "exitCode");
    // An empty errorPart marks the help row: usage text on standard output and nothing on standard
    // error.
    if (errorPart.isEmpty()) {
        QVERIFY(result.err.isEmpty());
        QVERIFY(result.out.startsWith("Aufruf: talvex-list names"));
    } else {
        // A failing run writes nothing to standard output, only its message to standard error.
        QVERIFY(result.out.isEmpty());
        QVERIFY2(QString::fromUtf8(result.err).contains(errorPart), result.err.constData());
    }
}

void TestTalvexList::nulEndsEveryLine()
{
    FolderFixture fx;
    fx.folder("Ä");
    fx.file("Ä/x.txt");

    const Result result = runList({"tree", "--null", QString::fromUtf8(fx.root())});

    QCOMPARE(result.exitCode, 0);
    // Every line end becomes NUL: the blank line before the heading, the heading, each name and
    // the closing blank line. The 16 bytes are the leading NUL and the 15 characters of the label
    // text with four blanks; the heading is the label, one blank, the path and "  ##". The root
    // holds only a folder and gets no heading.
    const QByteArray expected =
        QByteArray("\0Ordnername=    ", 16) + fx.root() + "/Ä  ##" + QByteArray("\0x.txt\0\0", 8);
    QCOMPARE(result.out, expected);
}

// NUL-ended records carry the names' bytes: a line feed in a name stays one,
// "?" stays "?", and bytes that are not UTF-8 stay as they are, so no two
// names give the same record. Headings stay as the window shows them.
void TestTalvexList::nulKeepsNameBytes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<QByteArray>>("records"); // after the fixture's root is put in
    // "@" marks where the test puts the listed folder's path.
    const QByteArray heading = "Ordnername=    @  ##";
    // Expected: a blank record, the heading, the four names as raw bytes in byte order (line feed
    // before '?', the UTF-8 pair before the lone \xf6), then a blank record.
    QTest::newRow("tree") << QStringList{"tree", "--null"}
                          << QList<QByteArray>{"",        heading,           "a\nb.txt",
                                               "a?b.txt", "k\xc3\xb6ln.txt", "k\xf6ln.txt",
                                               ""};
    // With --one-line the names follow a fixed prefix in one record, joined by " , ".
    QTest::newRow("tree, one line")
        << QStringList{"tree", "--null", "--one-line"}
        << QList<QByteArray>{"", heading,
                             "    DER INHALT =   , a\nb.txt , a?b.txt , k\xc3\xb6ln.txt , "
                             "k\xf6ln.txt",
                             ""};
    // For names the records are checked separately below, so the list stays empty.
    QTest::newRow("names") << QStringList{"names", "--null"} << QList<QByteArray>{};
}

void TestTalvexList::nulKeepsNameBytes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<QByteArray>, records);
    FolderFixture fx;
    fx.folder("d");
    // Pairs a display form could merge: a line feed against '?', and a lone invalid byte against
    // its UTF-8 form.
    for (const QByteArray name : {"a\nb.txt", "a?b.txt", "k\xf6ln.txt", "k\xc3\xb6ln.txt"})
        fx.file("d/" + name);
    // A subfolder whose name holds a line feed and an invalid byte; the hidden .keep gives it
    // content.
    fx.folder("d/sub\nfolder\xff");
    fx.file("d/sub\nfolder\xff/.keep");

    // The folder is appended to the fetched copy of the row's arguments.
    const Result result = runList(arguments << QFile::decodeName(fx.path("d")));

    QCOMPARE(result.exitCode, 0);
    QList<QByteArray> got = result.out.split('\0');
    // The output ends in NUL, so splitting leaves one empty last element.
    QCOMPARE(got.takeLast(), QByteArray()); // the last record's end
    if (arguments.first() == "names") {
        // The folder's own path components, then its subfolder by its bytes.
        QCOMPARE(got.last(), QByteArray("sub\nfolder\xff"));
        QCOMPARE(got.at(got.size() - 2), QByteArray("d"));
        return;
    }
    for (QByteArray &record : records)
        record.replace('@', fx.path("d"));
    // The hidden file's folder has a heading of its own after these.
    QCOMPARE(got.mid(0, records.size()), records);
}

// Many times the output buffer, in lines of every length from a few bytes
// to over a hundred, ending anywhere in it: every line whole, in order, ended as asked.
void TestTalvexList::longTreeWrittenWhole_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<char>("end");
    QTest::newRow("line feeds") << QString() << '\n';
    QTest::newRow("NUL") << QStringLiteral("--null") << '\0';
}

void TestTalvexList::longTreeWrittenWhole()
{
    QFETCH(QString, option);
    QFETCH(char, end);
    FolderFixture fx;
    QList<QByteArray> expected;
    // Two folders, the second with a UTF-8 name, listed in byte order: A first.
    for (const char *folder : {"A", "B\xc3\xa4"}) {
        fx.folder(folder);
        // Each folder contributes a blank line, then its heading.
        expected << ""
                 << "Ordnername=    " + fx.path(folder) + "  ##";
        for (int i = 0; i < 2500; ++i) {
            // Numbered first, so the order is the numbers'.
            const QByteArray name = QByteArray::number(i).rightJustified(5, '0') + '-' +
                                    QByteArray(i % 97, i % 2 ? 'x' : ' ') +
                                    QByteArray(i % 5, '\0').replace('\0', "\xc3\xbc") + ".mp3";
            fx.file(QByteArray(folder) + '/' + name);
            expected << name;
        }
    }
    // The listing ends with a blank line.
    expected << "";
    QStringList arguments{"tree", QFile::decodeName(fx.root())};
    if (!option.isEmpty())
        arguments << option;

    const Result result = runList(arguments);

    QCOMPARE(result.exitCode, 0);
    // More than four times 65536 bytes, so the output spans many buffer fills.
    QVERIFY(result.out.size() > 4 * 65536);
    QVERIFY(result.out.endsWith(end));
    // Dropping the final end and splitting by it must give back the expected lines exactly; a line
    // cut or doubled at a buffer boundary shifts the list.
    QCOMPARE(result.out.chopped(1).split(end), expected);
}

void TestTalvexList::helpThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("help") << "--help";
    QTest::newRow("version") << "--version";
}

void TestTalvexList::helpThatCannotBeWritten()
{
    QFETCH(QString, option);
    QProcess process;
    // /dev/full makes every write fail for lack of space, so the help or version text cannot be
    // written.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(TALVEX_LIST), {option});
    QVERIFY(process.waitForFinished(60000));
    // Exit 1 instead of 0 when the text could not be written.
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardError().contains("kann nicht geschrieben werden"));
}

// A script must be able to tell that a listing is not complete: the folder
// that could not be read is named on standard error and the run ends with 1,
// the rest of the listing written as always.
void TestTalvexList::unreadableFolderNamedAndFailed()
{
    // asOrdinaryUser runs the check as the ordinary user; the test skips when that user cannot
    // execute the binary.
    if (!asOrdinaryUser([] { return ::access(TALVEX_LIST, X_OK) == 0; }))
        QSKIP("talvex-list lies in a folder closed to user nobody");
    FolderFixture fx;
    fx.file("a.mp3");
    fx.folder("zu");
    fx.file("zu/geheim.mp3");
    fx.folder("offen");
    fx.file("offen/b.mp3");
    // The root must be enterable by the ordinary user; zu is then closed to everyone but root.
    QVERIFY(::chmod(fx.root().constData(), 0755) == 0);
    QVERIFY(::chmod(fx.path("zu").constData(), 0000) == 0);
    const Result result =
        runList({"tree", QFile::decodeName(fx.root())}, [] { dropToOrdinaryUser(); });
    // Restored right after the run, before any check can end the test early.
    QVERIFY(::chmod(fx.path("zu").constData(), 0755) == 0);

    QCOMPARE(result.exitCode, 1);
    const QString root = QFile::decodeName(fx.root());
    // zu is missing from the listing while root and offen are listed in full, followed by the
    // closing blank line.
    QCOMPARE(QString::fromUtf8(result.out),
             QString("\nOrdnername=    %1  ##\na.mp3\n\nOrdnername=    %1/offen  ##\nb.mp3\n\n")
                 .arg(root));
    // The error names zu and ends with strerror(EACCES) in the local encoding, as the program
    // prints it.
    QCOMPARE(QString::fromUtf8(result.err),
             QString("talvex-list: „%1/zu“ nicht (ganz) gelesen: %2\n")
                 .arg(root, QString::fromLocal8Bit(strerror(EACCES))));
}

// A tree needs neither the folder list nor the mount table: the start folder
// is read once, and no mount point elsewhere (a stalled network share) is
// looked at.
void TestTalvexList::treeReadsOnlyItsFolders()
{
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        QSKIP("strace is not installed");
    FolderFixture fx;
    fx.folder("Musik");
    fx.file("Musik/a.mp3");
    const QString trace = QFile::decodeName(fx.path("trace"));
    QProcess strace;
    // -f follows child processes, -y prints the path behind each descriptor, and only opening,
    // stat, statfs and directory-reading calls are recorded, into a file inside the fixture.
    strace.start(QStringLiteral("strace"),
                 {"-f", "-y", "-o", trace, "-e", "trace=openat,open,stat,statfs,getdents64",
                  TALVEX_LIST, "tree", QFile::decodeName(fx.path("Musik"))});
    QVERIFY(strace.waitForFinished(60000));
    // A failed strace means tracing is refused here, so the test skips.
    if (strace.exitCode() != 0)
        QSKIP(qPrintable("strace cannot trace here: " + strace.readAllStandardError()));
    QFile file(trace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray calls = file.readAll();
    QVERIFY2(!calls.contains("mountinfo"), calls.constData());
    // One read that brings entries, and the one that finds the end.
    const QRegularExpression startRead(
        QStringLiteral("getdents64\\(\\d+<%1>")
            .arg(QRegularExpression::escape(QFile::decodeName(fx.path("Musik")))));
    // The pattern matches getdents64 on a descriptor whose path is Musik; exactly 2 means the
    // start folder was read once.
    QCOMPARE(QString::fromUtf8(calls).count(startRead), qsizetype(2));
}

// A tree whose lines are far more than the pipe and the program's buffer
// hold: the program cannot end before the test reads, so the stop always
// reaches a run under way.
void TestTalvexList::interruptStopsTreeRun()
{
    FolderFixture fx;
    const QByteArray longName(80, 'n');
    for (int f = 0; f < 200; ++f) {
        const QByteArray folder = "Ordner" + QByteArray::number(f);
        fx.folder(folder);
        for (int n = 0; n < 50; ++n)
            fx.file(folder + '/' + longName + QByteArray::number(n));
    }
    // A full run for reference; more than eight times 65536 bytes of output.
    const Result full = runList({"tree", QString::fromUtf8(fx.root())});
    QCOMPARE(full.exitCode, 0);
    QVERIFY(full.out.size() > 8 * 65536);

    int pipeFds[2];
    QCOMPARE(::pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the pipe's write end becomes standard output and both original descriptors
    // close.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    const QByteArray root = fx.root();
    const char *argv[] = {TALVEX_LIST, "tree", root.constData(), nullptr};
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, TALVEX_LIST, &actions, nullptr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    QCOMPARE(spawned, 0);

    // Output means the walk has begun, with Ctrl+C's handler in place.
    pollfd ready{pipeFds[0], POLLIN, 0};
    // poll returns 1 once output is readable; a 60 second wait without output fails.
    QCOMPARE(::poll(&ready, 1, 60000), 1);
    QCOMPARE(::kill(pid, SIGINT), 0);
    QByteArray out;
    char chunk[65536];
    ssize_t got;
    // Reads to end of file, which comes once the child exits, as the parent's write end is closed.
    while ((got = ::read(pipeFds[0], chunk, sizeof chunk)) > 0)
        out.append(chunk, got);
    ::close(pipeFds[0]);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);

    QVERIFY(WIFEXITED(status));
    // 130 is the shell convention for an end by SIGINT, 128 plus 2.
    QCOMPARE(WEXITSTATUS(status), 130);
    const QByteArray closing = "\n---  Benutzer hat Vorgang abgebrochen  ---\n";
    QVERIFY(out.endsWith(closing));
    // Before the closing lines: whole lines, as the full run wrote them.
    const QByteArray before = out.chopped(closing.size());
    // Shorter than the full output minus its last byte, so the stop came before the end.
    QVERIFY(before.size() < full.out.size() - 1);
    // Empty or ending in a line feed: no partial line precedes the closing lines.
    QVERIFY(before.isEmpty() || before.endsWith('\n'));
    // What was written before the stop matches the full run's output from its start.
    QVERIFY(full.out.startsWith(before));
}

QTEST_GUILESS_MAIN(TestTalvexList)
#include "tst_talvexlist.moc"
