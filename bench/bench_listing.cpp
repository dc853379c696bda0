// The tree walk without a window: the walk with its count update and yield
// per visited entry, against `find DIR -type f` on the same tree in the same run.

#include "BenchTree.h"
#include "listing/FolderTree.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A count display and a yield as cheap as a window could make them: the
// caption is kept, the pending events are handled.
class HeadlessHost : public talvex::RunHost
{
public:
    talvex::Stop &stopState() override { return m_stopState; }
    qint32 &nameCount() override { return m_nameCount; }
    void showCount(const QString &text) override { m_caption = text; }
    void yield() override
    {
        QCoreApplication::processEvents();
        ++yields;
    }

    qint64 yields = 0;

private:
    talvex::Stop m_stopState = talvex::Stop::None;
    qint32 m_nameCount = 0;
    QString m_caption;
};

class PerLine : public talvex::TreeLineForm
{
public:
    bool perLine() const override { return true; }
    QString headingLabel() const override { return QStringLiteral("Ordnername=   "); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = 5;
    const bench::TreeShape shape{100, 100, 20};

    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    std::printf("making %d folders and %lld files in %s ...\n",
                shape.topFolders * (1 + shape.foldersEach), bench::names(shape), root.constData());
    if (!dir.isValid() || !bench::makeTree(root, shape)) {
        std::printf("could not make the tree\n");
        return 1;
    }
    bench::timeFind(root); // the same warm cache for both

    std::vector<double> findMs, walkMs;
    qint64 lines = 0, yields = 0;
    qint32 count = 0;
    for (int i = 0; i < rounds; ++i) {
        findMs.push_back(bench::timeFind(root));
        HeadlessHost host;
        QStringList treeLines;
        QElapsedTimer clock;
        clock.start();
        talvex::listFolderTree(host, PerLine(), treeLines, root, QStringLiteral("*"), true);
        walkMs.push_back(clock.nsecsElapsed() / 1e6);
        lines = treeLines.size();
        yields = host.yields;
        count = host.nameCount();
    }
    const double find = bench::median(findMs), walk = bench::median(walkMs);
    std::printf("names counted %d, lines %lld, yields %lld\n", count, lines, yields);
    std::printf("find -type f      median %8.1f ms (of %d)\n", find, rounds);
    std::printf("P1 ListFolderTree median %8.1f ms = %.2f x find (goal: at most 2 x)\n", walk,
                walk / find);
    std::printf("peak memory %.0f MB\n", bench::peakMegabytes());
    return 0;
}
