// The whole " + >" run on the real main window under a private Xvfb, from the
// click until the text window has painted the last lines, against
// `talvex-list contents` on the same folder in the same run, for folders
// holding 1 000, 3 000 and 25 000 subfolders of 40 files each. Each addition
// to the window should cost its own lines only: the time a name takes should
// not grow with the text the window holds.

#include "BenchTree.h"
#include "BenchWindow.h"
#include "app/FolderWidgets.h"
#include "app/TalvexApplication.h"
#include "app/Unit1.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/widgets/TextWindow.h"
#include "support/XvfbServer.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <vector>

using namespace talvex;

namespace {

// The last paint of the text window, on the run's clock.
class PaintWatch : public QObject
{
public:
    PaintWatch(TForm1 &form, const QElapsedTimer &clock) : m_form(form), m_clock(clock)
    {
        m_form.Memo1->viewport()->installEventFilter(this);
    }
    ~PaintWatch() override { m_form.Memo1->viewport()->removeEventFilter(this); }

    qint64 lastPaint = -1;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            lastPaint = m_clock.nsecsElapsed();
        return false;
    }

private:
    TForm1 &m_form;
    const QElapsedTimer &m_clock;
};

double processCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Run
{
    double clickToPaintedMs;
    double cpuMs;
    int lines;
};

Run contentsRun(TForm1 &form)
{
    form.Button2->click();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    PaintWatch watch(form, clock);
    const double cpuBefore = processCpuMs();
    clock.start();
    form.Button11->click();
    // What the last yield left unpainted is painted in the next turns.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const qint64 end = std::max(watch.lastPaint, clock.nsecsElapsed());
    return {end / 1e6, processCpuMs() - cpuBefore, form.Memo1->lineCount()};
}

// `count` subfolders of 40 files each.
bool makeFolders(const QByteArray &root, int count)
{
    std::printf("making %d folders and %d files ...\n", count, count * 40);
    std::fflush(stdout);
    return bench::makeTree(root, {1, count, 40});
}

} // namespace

int main(int argc, char **argv)
{
    bench::BenchWindow window;
    if (!window.start(argc, argv, "/tmp/bench_contents_window-xvfb.log"))
        return 1;
    TForm1 &form = window.form();
    form.CheckBox2->setChecked(false);
    form.CheckBox3->setChecked(false);

    // Sizes from the command line, in folders, else 1 000, 3 000 and 25 000.
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1000, 3000, 25000};
    std::vector<double> usPerName;
    for (const int folders : sizes) {
        QTemporaryDir dir;
        if (!dir.isValid() || !makeFolders(QFile::encodeName(dir.path()), folders))
            return 1;
        // makeTree puts the subfolders into one folder below the root.
        const QByteArray top = QFile::encodeName(QDir(dir.path())
                                                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                                     .first()
                                                     .prepend(dir.path() + '/'));
        const qint64 names = qint64(folders) * 40;
        form.DirectoryListBox1->openFolderAt(top);
        QCoreApplication::processEvents();
        bench::timeProgram({TALVEX_LIST, "contents", top});
        std::vector<double> listMs, runMs, cpuMs;
        // Five at every size: with three, one slow turn of this shared
        // machine's was the median of the million names often enough.
        const int rounds = 5;
        int lines = 0;
        for (int i = 0; i < rounds; ++i) {
            listMs.push_back(bench::timeProgram({TALVEX_LIST, "contents", top}));
            const Run run = contentsRun(form);
            runMs.push_back(run.clickToPaintedMs);
            cpuMs.push_back(run.cpuMs);
            lines = run.lines;
        }
        const double list = bench::median(listMs), run = bench::median(runMs);
        usPerName.push_back(run * 1000 / names);
        std::printf("%8lld names, %d lines: talvex-list contents median %8.1f ms (of %d)\n", names,
                    lines, list, rounds);
        std::printf("   window click to painted median %8.1f ms = %.2f x talvex-list (goal at "
                    "most 1.5 x), %.2f us a name, CPU %.1f ms\n",
                    run, run / list, usPerName.back(), bench::median(cpuMs));
        std::fflush(stdout);
        form.Button2->click();
        form.DirectoryListBox1->openFolderAt(QFile::encodeName(QDir::tempPath()));
    }
    if (usPerName.size() > 1) {
        const auto [low, high] = std::minmax_element(usPerName.begin(), usPerName.end());
        std::printf("time a name, largest over smallest: %.2f (goal at most 1.3)\n", *high / *low);
    }
    return 0;
}
