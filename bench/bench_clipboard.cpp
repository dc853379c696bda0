// Copy of a selection of 1 000 000 lines, through "Zwischenablage" and
// through the text window's own Ctrl+C, each timed until another X client
// (xclip) has read all of it. Runs on its own Xvfb.

#include "app/TalvexApplication.h"
#include "app/Unit1.h"
#include "output/SelectionCheck.h"
#include "platform/widgets/TextWindow.h"
#include "support/Xclip.h"
#include "support/XvfbServer.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace talvex;

namespace {

constexpr int kLines = 1000000;
constexpr int kRuns = 5;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Until xclip has read the clipboard into `output`: milliseconds since
// `timer` started, or -1 when it read something else or not in time.
double readByXclip(const QTemporaryFile &output, qsizetype expectedBytes,
                   const QElapsedTimer &timer)
{
    const bool ok = runXclip({}, output.fileName(), 60000);
    const double ms = timer.nsecsElapsed() / 1e6;
    const qint64 readBytes = QFileInfo(output.fileName()).size();
    if (!ok || readBytes != expectedBytes) {
        std::fprintf(stderr, "xclip read %lld bytes of %lld\n", qlonglong(readBytes),
                     qlonglong(expectedBytes));
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    XvfbServer xvfb;
    if (!xvfb.startForThisProcess("/tmp/bench_clipboard-xvfb.log"))
        return 1;
    TalvexApplication application(argc, argv);

    TForm1 form;
    form.show();
    const QDeadlineTimer shown(10000);
    while (!form.windowHandle()->isExposed() && !shown.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!form.windowHandle()->isExposed()) {
        std::fprintf(stderr, "window not shown\n");
        return 1;
    }
    form.CheckBox2->setChecked(false);
    QStringList lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i)
        lines.append(QStringLiteral("Titel %1.mp3").arg(i, 7, 10, QLatin1Char('0')));
    form.Memo1->addLines(lines);
    const qsizetype expectedBytes = talvex::textWindowLines(lines).size();
    lines.clear();
    form.Memo1->selectAll();

    // xclip writes to a file: a pipe read by this process would slow down the
    // very event loop that serves xclip's request.
    QTemporaryFile output;
    if (!output.open())
        return 1;
    std::vector<double> checkMs;
    std::vector<double> copyMs;
    std::vector<double> totalMs;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!talvex::selectionCheckPasses(form.Memo1))
            return 1;
        checkMs.push_back(timer.nsecsElapsed() / 1e6);
        form.Memo1->copy();
        copyMs.push_back(timer.nsecsElapsed() / 1e6);
        const double total = readByXclip(output, expectedBytes, timer);
        if (total < 0)
            return 1;
        totalMs.push_back(total);
    }

    std::printf("clipboard copy of %d selected lines (%.1f MB as UTF-8), median of %d runs:\n",
                kLines, expectedBytes / 1e6, kRuns);
    std::printf("  selection check            %8.1f ms\n", median(checkMs));
    std::printf("  check + copy               %8.1f ms\n", median(copyMs));
    std::printf("  until xclip has read all   %8.1f ms   (goal <= 1000 ms%s)\n", median(totalMs),
                median(totalMs) <= 1000.0 ? "" : ", MISSED");
    std::fflush(stdout);

    // The same selection copied by the text window's own command, as Ctrl+C
    // gives it; a copy that takes longer than ten seconds is not repeated.
    form.Memo1->setFocus();
    std::vector<double> keyMs;
    for (int run = 0; run < kRuns; ++run) {
        QGuiApplication::clipboard()->clear();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(form.Memo1, Qt::Key_C, Qt::ControlModifier);
        const double total = readByXclip(output, expectedBytes, timer);
        if (total < 0) {
            std::printf("  Ctrl+C: xclip did not read the whole text within 60 s, MISSED\n");
            return 0;
        }
        keyMs.push_back(total);
        if (total > 10000)
            break;
    }
    std::printf("  Ctrl+C until xclip has read all %8.1f ms   (of %zu; goal <= 1000 ms%s)\n",
                median(keyMs), keyMs.size(), median(keyMs) <= 1000.0 ? "" : ", MISSED");
    return 0;
}
