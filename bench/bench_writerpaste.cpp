// Exports of listings of growing length into real Writer documents, through
// the backend plugin on an office started here headless with a private
// profile: the same member calls as the program's export, timed.
//
//   bench_writerpaste [LINES...]      default: 1000 20000 100000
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
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QList<int> lengths;
    for (const QString &argument : application.arguments().mid(1)) {
        bool ok = false;
        const int lines = argument.toInt(&ok);
        if (!ok || lines <= 0) {
            std::printf("usage: bench_writerpaste [LINES...]\n");
            return 2;
        }
        lengths << lines;
    }
    if (lengths.isEmpty())
        lengths = {1000, 20000, 100000};

    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");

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
