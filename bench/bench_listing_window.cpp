// The whole "++>" run on the real main window under a private Xvfb, from the
// click to the lines painted in the text window, against `find DIR -type f`
// in the same run; then a tree of a million names for the time from the
// walk's end to the painted window, and the peak memory.

#include "BenchTree.h"
#include "app/FolderWidgets.h"
#include "app/TalvexApplication.h"
#include "app/Unit1.h"
#include "platform/widgets/MessageDialogs.h"
#include "support/XvfbServer.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

using namespace talvex;

namespace {

// Answers every dialog with OK and notes when the names notice came: the walk
// has ended then, and the lines have not yet reached the window.
class AnsweringDialogs : public talvex::MessageDialogs
{
public:
    AnsweringDialogs() { talvex::setMessageDialogs(this); }
    ~AnsweringDialogs() override { talvex::setMessageDialogs(nullptr); }

    talvex::DialogAnswer show(talvex::DialogKind kind, const QString &,
                              talvex::DialogButtons) override
    {
        if (kind == talvex::DialogKind::Information)
            noticeAt = clock.nsecsElapsed();
        return talvex::DialogAnswer::Ok;
    }

    QElapsedTimer clock;
    qint64 noticeAt = -1;
};

// Notes a paint of the text window once it holds more than the wait notice.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QPlainTextEdit *memo) : m_memo(memo)
    {
        m_memo->viewport()->installEventFilter(this);
    }
    ~PaintWatch() override { m_memo->viewport()->removeEventFilter(this); }

    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_memo->document()->blockCount() > 13)
            painted = true;
        return false;
    }

private:
    QPlainTextEdit *m_memo;
};

struct Run
{
    double clickToPaintedMs;
    double clickToWalkEndMs;
    double walkEndToPaintedMs; // -1 without the names notice
    int lines;
};

Run treeRun(TForm1 &form, AnsweringDialogs &dialogs, const QByteArray &root)
{
    form.DirectoryListBox1->openFolderAt(root);
    form.Button2->click();
    QCoreApplication::processEvents();
    PaintWatch watch(form.Memo1);
    dialogs.noticeAt = -1;
    dialogs.clock.start();
    form.Button12->click();
    // With "Autom. Markieren" the select-all's turn of the event loop paints
    // the lines before the click returns; what is left is painted in one more turn.
    QCoreApplication::processEvents();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 paintedAt = dialogs.clock.nsecsElapsed();
    return {paintedAt / 1e6, dialogs.noticeAt / 1e6,
            dialogs.noticeAt < 0 ? -1 : (paintedAt - dialogs.noticeAt) / 1e6,
            form.Memo1->document()->blockCount()};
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
    XvfbServer xvfb;
    if (!xvfb.startForThisProcess("/tmp/bench_listing_window-xvfb.log"))
        return 1;
    TalvexApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Talvex"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    AnsweringDialogs dialogs;
    TForm1 form;
    form.show();
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();

    QTemporaryDir dir;
    if (!makeTree(dir, {100, 100, 20}))
        return 1;
    const QByteArray root = QFile::encodeName(dir.path());
    bench::timeFind(root);
    std::vector<double> findMs, runMs, walkMs;
    int lines = 0;
    // Five rounds: on a shared machine single rounds stray by a factor of 1.5.
    const int rounds = 5;
    for (int i = 0; i < rounds; ++i) {
        findMs.push_back(bench::timeFind(root));
        const Run run = treeRun(form, dialogs, root);
        runMs.push_back(run.clickToPaintedMs);
        walkMs.push_back(run.clickToWalkEndMs);
        lines = run.lines;
    }
    const double find = bench::median(findMs), run = bench::median(runMs);
    std::printf("lines in the window %d\n", lines);
    std::printf("find -type f               median %8.1f ms (of %d)\n", find, rounds);
    std::printf("P2 click to painted window median %8.1f ms = %.2f x find (goal: at most 5 x)\n",
                run, run / find);
    std::printf("   of it click to walk's end  median %8.1f ms = %.2f x find\n",
                bench::median(walkMs), bench::median(walkMs) / find);
    std::fflush(stdout);
    form.Button2->click();
    dir.remove();

    QTemporaryDir bigDir;
    const bench::TreeShape big{200, 100, 50};
    if (!makeTree(bigDir, big))
        return 1;
    const QByteArray bigRoot = QFile::encodeName(bigDir.path());
    bench::timeFind(bigRoot);
    const double bigFind = bench::timeFind(bigRoot);
    const Run bigRun = treeRun(form, dialogs, bigRoot);
    std::printf("lines in the window %d\n", bigRun.lines);
    std::printf("find -type f on %lld names        %8.1f ms\n", bench::names(big), bigFind);
    std::printf("P3 click to painted window          %8.1f ms = %.2f x find\n",
                bigRun.clickToPaintedMs, bigRun.clickToPaintedMs / bigFind);
    std::printf("   of it click to walk's end     %8.1f ms\n", bigRun.clickToWalkEndMs);
    std::printf("P3 walk's end to painted window     %8.1f ms (goal: at most 5000 ms)\n",
                bigRun.walkEndToPaintedMs);
    std::printf("P3 peak memory                      %8.0f MB (goal: at most 1200 MB)\n",
                bench::peakMegabytes());
    return 0;
}
