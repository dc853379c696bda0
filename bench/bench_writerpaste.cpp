// Exports of listings of growing length into real Writer documents, through
// the backend plugin on an office started here headless with a private
// profile: the same member calls as the program's export, timed.
//
//   bench_writerpaste [--starts N] [LINES...]
//
// Without arguments: 10 starts, then 1000 20000 100000 lines; with --starts
// alone, only the starts.
//
// First the user's first export: N times a program process of its own loads
// the plugin, starts a fresh office on a profile an earlier start made and
// exports 1 000 lines into a new document; the office is quit as a user
// would between the runs. --starts 0 leaves that out.
//
// A million lines take about half an hour and 2 GB of the office's memory,
// so that length runs only when asked for: bench_writerpaste 1000000.
//
// For each length: a first export (a new document with its header, then the
// text) and three appends of 1 000 lines to the document it made. Each
// document is closed before the next length, so the lengths do not add up.
#include "automation/Backend.h"
#include "automation/PluginLoader.h"
#include "support/OfficeDocument.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace talvex::automation;

namespace {

class FixedClipboard : public BackendHost
{
public:
    QString clipboardText() override { return text; }
    QString text;
};

QString listing(int lines, int first = 0)
{
    QString text;
    text.reserve(lines * 60);
    for (int i = first; i < first + lines; ++i) {
        if (i > first)
            text += QStringLiteral("\r\n");
        text += QStringLiteral("/home/benutzer/Musik/Interpret %1/Album %2/%3 - Titel.mp3")
                    .arg(i / 200)
                    .arg(i / 12)
                    .arg(i % 12 + 1, 2, 10, QLatin1Char('0'));
    }
    return text;
}

Value selection(const Value &word)
{
    return word.get(QStringLiteral("Selection"));
}

// The set-up the program gives a new document.
void newDocument(const Value &word)
{
    word.get(QStringLiteral("Documents")).call(QStringLiteral("Add"));
    const auto paneView = [&word] {
        return word.get(QStringLiteral("ActiveWindow"))
            .get(QStringLiteral("ActivePane"))
            .get(QStringLiteral("View"));
    };
    word.get(QStringLiteral("ActiveWindow"))
        .get(QStringLiteral("View"))
        .get(QStringLiteral("SplitSpecial"));
    paneView().get(QStringLiteral("Type"));
    paneView().set(QStringLiteral("SeekView"), 9);
    selection(word).call(
        QStringLiteral("TypeText"),
        {named(QStringLiteral("Text"),
               QStringLiteral(" Systemdatum = ") +
                   QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat))});
    selection(word).call(QStringLiteral("TypeText"), {named(QStringLiteral("Text"), "   Talvex ")});
    paneView().set(QStringLiteral("SeekView"), 0);
    selection(word).get(QStringLiteral("Font")).set(QStringLiteral("Size"), 10);
    selection(word).call(QStringLiteral("MoveDown"));
}

struct ExportTimes
{
    // Until the office answers the next call after the export's steps, so
    // that work it left for later counts.
    qint64 totalMs = 0;
    qint64 pasteMs = 0;
    // The longest of the other calls: each has a bound of its own.
    qint64 longestOtherMs = 0;
};

// The steps of every export from the probe on.
ExportTimes exportText(const Value &word)
{
    ExportTimes times;
    QElapsedTimer total;
    total.start();
    const auto timed = [&times](const std::function<void()> &step, bool paste = false) {
        QElapsedTimer timer;
        timer.start();
        step();
        if (paste)
            times.pasteMs = timer.elapsed();
        else
            times.longestOtherMs = std::max(times.longestOtherMs, timer.elapsed());
    };
    timed([&] { word.get(QStringLiteral("Visible")); });
    timed([&] { selection(word).call(QStringLiteral("EndKey"), {6}); });
    timed([&] { selection(word).call(QStringLiteral("MoveDown")); });
    timed([&] { selection(word).call(QStringLiteral("paste")); }, true);
    timed([&] { selection(word).call(QStringLiteral("EndKey"), {6}); });
    timed([&] { selection(word).call(QStringLiteral("TypeParagraph")); });
    timed([&] { word.get(QStringLiteral("Visible")); });
    times.totalMs = total.elapsed();
    return times;
}

// The office's resident memory now and at its peak, in MB, from the largest
// process under the folder (soffice.bin).
void officeMemory(const QString &home, qint64 *now, qint64 *peak)
{
    *now = *peak = 0;
    for (const pid_t pid : officeProcesses(home)) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        qint64 rss = 0;
        qint64 hwm = 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 2)
                continue;
            if (fields[0] == "VmRSS:")
                rss = fields[1].toLongLong() / 1024;
            else if (fields[0] == "VmHWM:")
                hwm = fields[1].toLongLong() / 1024;
        }
        if (hwm > *peak) {
            *now = rss;
            *peak = hwm;
        }
    }
}

constexpr int kFirstExportLines = 1000;
constexpr qint64 kFirstExportGoalMs = 1500;

// One first export in this process, as a user's first click on the export:
// the plugin loaded, the office started, a new document, the listing. Prints
// the times and quits the office again. The exit status tells success.
int firstExport(const QString &home)
{
    useOfficeHome(home);
    QElapsedTimer timer;
    timer.start();
    QString reason;
    Backend *backend = loadBackendPlugin(QStringLiteral(TALVEX_WRITER_PLUGIN), &reason);
    if (!backend) {
        std::printf("plugin not loaded: %s\n", qPrintable(reason));
        return 1;
    }
    FixedClipboard clipboard;
    clipboard.text = listing(kFirstExportLines);
    int result = 0;
    try {
        Value word = backend->createApplication(QStringLiteral("word.application"), clipboard);
        const qint64 officeMs = timer.elapsed();
        newDocument(word);
        const qint64 documentMs = timer.elapsed() - officeMs;
        const ExportTimes times = exportText(word);
        std::printf("%lld %lld %lld %lld\n", timer.elapsed(), officeMs, documentMs, times.totalMs);
    } catch (const Error &error) {
        std::printf("%s\n", qPrintable(error.text()));
        result = 1;
    }
    backend->shutdown();
    if (!endOffices(home))
        result = 1;
    return result;
}

struct StartRun
{
    bool ok = false;
    qint64 totalMs = 0;
    QString detail;
};

StartRun runFirstExport(const QString &home)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-export"), home});
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        killOffices(home);
        return {false, 0, QStringLiteral("no end within 120 s")};
    }
    const QString output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    const QStringList figures = output.split(QLatin1Char(' '));
    if (child.exitCode() != 0 || figures.size() != 4)
        return {false, 0, output};
    return {true, figures[0].toLongLong(),
            QStringLiteral("office connected %1 ms, document %2 ms, text %3 ms")
                .arg(figures[1], figures[2], figures[3])};
}

// The user's first export of a session, office start included, on a profile
// that an earlier start has made: each run in a fresh program process with a
// fresh office.
bool firstExports(const QString &home, int runs)
{
    const StartRun making = runFirstExport(home);
    std::printf("writer start: on a new profile (makes it) %lld ms (%s)\n", making.totalMs,
                qPrintable(making.detail));
    std::fflush(stdout);
    if (!making.ok)
        return false;
    std::vector<qint64> times;
    int within = 0;
    for (int run = 1; run <= runs; ++run) {
        const StartRun result = runFirstExport(home);
        if (!result.ok) {
            std::printf("writer start: run %d failed: %s\n", run, qPrintable(result.detail));
            return false;
        }
        times.push_back(result.totalMs);
        if (result.totalMs <= kFirstExportGoalMs)
            ++within;
        std::printf("writer start: run %2d first export %d lines, office start included %5lld "
                    "ms (%s)\n",
                    run, kFirstExportLines, result.totalMs, qPrintable(result.detail));
        std::fflush(stdout);
    }
    std::sort(times.begin(), times.end());
    const qint64 median = times.size() % 2
                              ? times[times.size() / 2]
                              : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    std::printf("writer start: first export of %d lines, office start included: %d of %d runs "
                "within %lld ms (goal: at least 9), median %lld ms%s\n",
                kFirstExportLines, within, runs, kFirstExportGoalMs, median,
                within * 10 >= runs * 9 ? "" : "  MISSED");
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--first-export"))
        return firstExport(arguments[1]);
    int starts = 10;
    bool startsAsked = false;
    QList<int> lengths;
    const auto usage = [] {
        std::printf("usage: bench_writerpaste [--starts N] [LINES...]\n");
        return 2;
    };
    while (!arguments.isEmpty()) {
        const QString argument = arguments.takeFirst();
        bool ok = false;
        if (argument == QLatin1String("--starts")) {
            starts = arguments.isEmpty() ? -1 : arguments.takeFirst().toInt(&ok);
            if (!ok || starts < 0)
                return usage();
            startsAsked = true;
            continue;
        }
        const int lines = argument.toInt(&ok);
        if (!ok || lines <= 0)
            return usage();
        lengths << lines;
    }
    if (lengths.isEmpty() && !startsAsked)
        lengths = {1000, 20000, 100000};

    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");

    if (starts > 0) {
        QTemporaryDir startHome;
        if (!firstExports(startHome.path(), starts))
            return 1;
    }

    if (lengths.isEmpty())
        return 0;

    QString reason;
    Backend *backend = loadBackendPlugin(QStringLiteral(TALVEX_WRITER_PLUGIN), &reason);
    if (!backend) {
        std::printf("writer paste: plugin not loaded: %s\n", qPrintable(reason));
        return 1;
    }
    FixedClipboard clipboard;
    int result = 0;
    try {
        QElapsedTimer timer;
        timer.start();
        Value word = backend->createApplication(QStringLiteral("word.application"), clipboard);
        newDocument(word);
        std::printf("writer paste: office start and first document %lld ms\n", timer.elapsed());
        double firstPerLine = 0;
        for (const int lines : lengths) {
            QString error;
            closeWriterDocuments(home.path(), &error);
            clipboard.text = listing(lines);
            timer.restart();
            newDocument(word);
            const qint64 documentMs = timer.elapsed();
            const ExportTimes times = exportText(word);
            const double perLine = 1000.0 * double(times.totalMs) / lines;
            if (firstPerLine == 0)
                firstPerLine = perLine;
            qint64 memory = 0;
            qint64 peak = 0;
            officeMemory(home.path(), &memory, &peak);
            std::printf("writer paste: first export %7d lines %8lld ms (document %lld ms, text "
                        "%lld ms, paste %lld ms, longest other call %lld ms), %.1f us per line "
                        "(x%.2f), office %lld MB, peak %lld MB\n",
                        lines, documentMs + times.totalMs, documentMs, times.totalMs, times.pasteMs,
                        times.longestOtherMs, perLine, perLine / firstPerLine, memory, peak);
            std::fflush(stdout);
            for (int round = 1; round <= 3; ++round) {
                clipboard.text = listing(1000, lines + round * 1000);
                const ExportTimes append = exportText(word);
                std::printf("writer paste:   append 1000 lines to %7d lines %6lld ms (longest "
                            "other call %lld ms)\n",
                            lines + (round - 1) * 1000, append.totalMs, append.longestOtherMs);
                std::fflush(stdout);
            }
        }
    } catch (const Error &error) {
        std::printf("writer paste: %s\n", qPrintable(error.text()));
        result = 1;
    }
    backend->shutdown();
    killOffices(home.path());
    return result;
}
