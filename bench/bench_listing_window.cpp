// The whole "++>" run on the real main window under a private Xvfb, from the
// click to the lines painted in the text window, against `find DIR -type f`
// in the same run; then trees of 10 000 to 1 000 000 names for the time from
// the walk's end to the painted window and the peak memory; then how soon a
// real click on the stop label ends a run of a million names.

#include "BenchTree.h"
#include "BenchWindow.h"
#include "RealClick.h"
#include "app/FolderWidgets.h"
#include "app/TalvexApplication.h"
#include "app/Unit1.h"
#include "platform/widgets/ClickLabel.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/widgets/TextWindow.h"
#include "support/XvfbServer.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace talvex;

namespace {

int memoLines(TForm1 &form)
{
    return form.Memo1->lineCount();
}

// Notes a paint of the text window once it holds more than the wait notice.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(TForm1 &form) : m_form(form)
    {
        m_form.Memo1->viewport()->installEventFilter(this);
    }
    ~PaintWatch() override { m_form.Memo1->viewport()->removeEventFilter(this); }

    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && memoLines(m_form) > 13)
            painted = true;
        return false;
    }

private:
    TForm1 &m_form;
};

// The walk has ended when the run selects the window's text for the first
// time ("Autom. Markieren" is on): the tree's lines are not in the window yet.
class WalkEnd : public QObject
{
public:
    WalkEnd(TForm1 &form, const QElapsedTimer &clock)
    {
        connect(form.Button6, &QPushButton::pressed, this, [this, &clock] {
            if (at < 0)
                at = clock.nsecsElapsed();
        });
    }
    qint64 at = -1;
};

// The longest the run kept the event loop waiting for a turn until the walk's
// end: what a click on the stop label may have to wait, wherever it lands.
class TurnWatch : public QObject
{
public:
    TurnWatch(const QElapsedTimer &clock, const WalkEnd &walkEnd)
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this, &clock, &walkEnd] {
            const qint64 now = clock.nsecsElapsed();
            if (walkEnd.at < 0 && m_last >= 0)
                longest = std::max(longest, now - m_last);
            m_last = now;
        });
        m_timer.start();
    }
    qint64 longest = 0;

private:
    QTimer m_timer;
    qint64 m_last = -1;
};

struct Run
{
    double clickToPaintedMs;
    double clickToWalkEndMs;
    double walkEndToPaintedMs;
    double longestTurnWaitMs;
    int lines;
};

Run treeRun(TForm1 &form, const QByteArray &root,
            const std::function<void(const QElapsedTimer &)> &duringRun = {})
{
    form.DirectoryListBox1->openFolderAt(root);
    form.Button2->click();
    QCoreApplication::processEvents();
    PaintWatch watch(form);
    QElapsedTimer clock;
    clock.start();
    WalkEnd walkEnd(form, clock);
    TurnWatch turns(clock, walkEnd);
    std::thread helper;
    if (duringRun)
        helper = std::thread(duringRun, std::cref(clock));
    form.Button12->click();
    // With "Autom. Markieren" the select-all's turn of the event loop paints
    // the lines before the click returns; what is left is painted in one more turn.
    QCoreApplication::processEvents();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 paintedAt = clock.nsecsElapsed();
    if (helper.joinable())
        helper.join();
    return {paintedAt / 1e6, walkEnd.at / 1e6, (paintedAt - walkEnd.at) / 1e6, turns.longest / 1e6,
            memoLines(form)};
}

bool makeTree(QTemporaryDir &dir, const bench::TreeShape &shape)
{
    std::printf("making %d folders and %lld files ...\n",
                shape.topFolders * (1 + shape.foldersEach), bench::names(shape));
    std::fflush(stdout);
    return dir.isValid() && bench::makeTree(QFile::encodeName(dir.path()), shape);
}

} // namespace

int main(int argc, char **argv)
{
    bench::BenchWindow window;
    if (!window.start(argc, argv, "/tmp/bench_listing_window-xvfb.log"))
        return 1;
    TForm1 &form = window.form();

    QTemporaryDir dir;
    if (!makeTree(dir, {100, 100, 20}))
        return 1;
    const QByteArray root = QFile::encodeName(dir.path());
    bench::timeFind(root);
    std::vector<double> findMs, listMs, runMs, walkMs;
    int lines = 0;
    // Five rounds: on a shared machine single rounds stray by a factor of 1.5.
    const int rounds = 5;
    for (int i = 0; i < rounds; ++i) {
        findMs.push_back(bench::timeFind(root));
        listMs.push_back(bench::timeProgram({TALVEX_LIST, "tree", root}));
        const Run run = treeRun(form, root);
        runMs.push_back(run.clickToPaintedMs);
        walkMs.push_back(run.clickToWalkEndMs);
        lines = run.lines;
    }
    const double find = bench::median(findMs), run = bench::median(runMs);
    std::printf("lines in the window %d\n", lines);
    std::printf("find -type f               median %8.1f ms (of %d)\n", find, rounds);
    std::printf("P2 click to painted window median %8.1f ms = %.2f x find (at most 3 x, goal "
                "2 x)\n",
                run, run / find);
    std::printf("   of it click to walk's end  median %8.1f ms = %.2f x find\n",
                bench::median(walkMs), bench::median(walkMs) / find);
    const double list = bench::median(listMs);
    std::printf("talvex-list tree           median %8.1f ms\n", list);
    std::printf("P2 click to painted window         = %.2f x talvex-list tree (goal at most "
                "1.2 x)\n",
                run / list);
    std::fflush(stdout);
    form.Button2->click();
    dir.remove();

    // The last tree, of a million names, is P3's; the stop click runs on it too.
    QTemporaryDir bigDir;
    QByteArray bigRoot;
    for (const bench::TreeShape &shape :
         {bench::TreeShape{4, 50, 50}, bench::TreeShape{20, 100, 50},
          bench::TreeShape{200, 100, 50}}) {
        const qint64 names = bench::names(shape);
        QTemporaryDir scaledDir;
        QTemporaryDir &treeDir = names >= 1000000 ? bigDir : scaledDir;
        if (!makeTree(treeDir, shape))
            return 1;
        const QByteArray treeRoot = QFile::encodeName(treeDir.path());
        bench::timeFind(treeRoot);
        const double treeFind = bench::timeFind(treeRoot);
        const Run scaled = treeRun(form, treeRoot);
        std::printf("P3 scaling %8lld names: walk's end to painted %8.1f ms = %.3f us a name\n",
                    names, scaled.walkEndToPaintedMs, scaled.walkEndToPaintedMs * 1000 / names);
        if (names >= 1000000) {
            bigRoot = treeRoot;
            std::printf("lines in the window %d\n", scaled.lines);
            std::printf("find -type f on %lld names        %8.1f ms\n", names, treeFind);
            std::printf("P3 click to painted window          %8.1f ms = %.2f x find\n",
                        scaled.clickToPaintedMs, scaled.clickToPaintedMs / treeFind);
            std::printf("   of it click to walk's end     %8.1f ms\n", scaled.clickToWalkEndMs);
            std::printf("   longest wait for a turn of the event loop until the walk's end %.1f "
                        "ms (a stop click waits at most this)\n",
                        scaled.longestTurnWaitMs);
            std::printf("P3 walk's end to painted window     %8.1f ms (at most 1000 ms, goal "
                        "500 ms)\n",
                        scaled.walkEndToPaintedMs);
            std::printf("P3 peak memory                      %8.0f MB (at most 800 MB, goal "
                        "600 MB)\n",
                        bench::peakMegabytes());
        }
        std::fflush(stdout);
        form.Button2->click();
    }

    // A click on the stop label half a second into the walk, as a user's click
    // reaches the window; the time until the walk has ended.
    const QPoint stopLabel = form.Label4->mapToGlobal(form.Label4->rect().center());
    std::vector<double> latencyMs;
    for (int i = 0; i < 3; ++i) {
        std::atomic<qint64> clickAt{-1};
        const Run stopped = treeRun(form, bigRoot, [&](const QElapsedTimer &clock) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (realClick(stopLabel.x(), stopLabel.y()))
                clickAt = clock.nsecsElapsed(); // the server has it now
        });
        form.Button2->click();
        if (clickAt < 0 || StopState != Stop::ByUser) {
            std::printf("stop click: %s\n", clickAt < 0 ? "no X connection for the click"
                                                        : "the walk ended before the click");
            continue;
        }
        latencyMs.push_back(stopped.clickToWalkEndMs - clickAt / 1e6);
    }
    if (!latencyMs.empty())
        std::printf("stop click to the walk's end median %8.1f ms, longest %.1f ms (of %zu; "
                    "under 50 ms)\n",
                    bench::median(latencyMs), *std::max_element(latencyMs.begin(), latencyMs.end()),
                    latencyMs.size());
    // A folder holding a link to "/": the whole disk in the window, once;
    // last, so its memory does not count in P3's peak, and without P3's tree.
    bigDir.remove();
    QTemporaryDir linkDir;
    const QByteArray linkRoot = QFile::encodeName(linkDir.path());
    const QByteArray link = linkRoot + "/Laufwerk_Z";
    if (linkDir.isValid() && ::symlink("/", link.constData()) == 0) {
        const double findLink = bench::timeFindThroughRootLink(linkRoot, link);
        const Run linkRun = treeRun(form, linkRoot);
        std::printf("find -L, link to /, no kernel file systems %8.1f ms\n", findLink);
        std::printf("P5 window, link to /: click to painted %8.1f ms = %.2f x find -L, %d lines, "
                    "peak memory %.0f MB\n",
                    linkRun.clickToPaintedMs, linkRun.clickToPaintedMs / findLink, linkRun.lines,
                    bench::peakMegabytes());
        std::fflush(stdout);
        form.Button2->click();
    }

    return 0;
}
