// The tree walk without a window: the walk with its count update and yield
// per visited entry, the yields gated as the window's run gates them, against `find DIR -type f` on
// the same tree in the same run; talvex-list, the same walk on the command line, against `find`
// on that tree; then the walk's cost per name on trees of 10 000 to 1 000 000 names.

#include "BenchTree.h"
#include "app/ListingRun.h"
#include "app/YieldGate.h"
#include "listing/FolderTree.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

// A count display and a yield as cheap as a window could make them: the
// caption is kept, the pending events are handled when the gate lets them.
class HeadlessHost : public talvex::RunHost
{
public:
    talvex::Stop stopState() override { return m_stopState; }
    qint32 nameCount() const override { return m_nameCount; }
    void addNames(qint32 names) override { m_nameCount += names; }
    void showCount(const QString &text) override { m_caption = text; }
    void yield() override
    {
        ++yields;
        if (m_gate.passDue()) {
            QCoreApplication::processEvents();
            ++passes;
        }
    }
    void endYields()
    {
        if (m_gate.owesPass())
            QCoreApplication::processEvents();
    }

    qint64 yields = 0;
    qint64 passes = 0;

private:
    talvex::YieldGate m_gate{talvex::ListingRun::kYieldInterval};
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

// The walk's lines with the tree's own folder cut out of the headings: the
// same tree gives the same figure in every run and from every build that
// lists it alike.
QByteArray linesDigest(const talvex::TreeLineList &lines, const QByteArray &root)
{
    const QString rootText = QString::fromUtf8(root);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    lines.forEachLine([&](QByteArrayView utf8) {
        QString line = QString::fromUtf8(utf8);
        line.replace(rootText, QString());
        hash.addData(line.toUtf8());
        hash.addData("\n");
    });
    return hash.result().toHex().left(16);
}

struct Walks
{
    double findMs;
    double walkMs;
    qint64 lines;
    qint64 yields;
    qint64 passes;
    qint32 count;
    QByteArray digest;
};

// `rounds` walks of the tree, each after a `find` on it; the medians.
Walks timeWalks(const QByteArray &root, int rounds)
{
    std::vector<double> findMs, walkMs;
    Walks walks{};
    for (int i = 0; i < rounds; ++i) {
        findMs.push_back(bench::timeFind(root));
        HeadlessHost host;
        talvex::TreeLineList treeLines;
        QElapsedTimer clock;
        clock.start();
        talvex::listFolderTree(host, PerLine(), treeLines, root, QStringLiteral("*"), true);
        host.endYields();
        walkMs.push_back(clock.nsecsElapsed() / 1e6);
        walks.lines = treeLines.size();
        walks.yields = host.yields;
        walks.passes = host.passes;
        walks.count = host.nameCount();
        if (i == 0)
            walks.digest = linesDigest(treeLines, root);
    }
    walks.findMs = bench::median(findMs);
    walks.walkMs = bench::median(walkMs);
    return walks;
}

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

    const Walks walks = timeWalks(root, rounds);
    std::printf("names counted %d, lines %lld (digest %s), yields %lld, passes over the events "
                "%lld\n",
                walks.count, walks.lines, walks.digest.constData(), walks.yields, walks.passes);
    std::printf("find -type f      median %8.1f ms (of %d)\n", walks.findMs, rounds);
    std::printf("P1 ListFolderTree median %8.1f ms = %.2f x find (at most 1.2 x, goal 1.0 x)\n",
                walks.walkMs, walks.walkMs / walks.findMs);
    std::printf("peak memory %.0f MB\n", bench::peakMegabytes());
    std::fflush(stdout);

    // The command-line program on the same tree, its output to /dev/null as find's is.
    std::vector<double> findMs, listMs;
    for (int i = 0; i < rounds; ++i) {
        findMs.push_back(bench::timeFind(root));
        listMs.push_back(bench::timeProgram({TALVEX_LIST, "tree", root}));
    }
    const double findMedian = bench::median(findMs);
    const double listMedian = bench::median(listMs);
    std::printf("find -type f      median %8.1f ms (of %d)\n", findMedian, rounds);
    std::printf("P4 talvex-list tree median %8.1f ms = %.2f x find (goal at most 1.2 x)%s\n",
                listMedian, listMedian / findMedian,
                listMedian < 0 || listMedian > 1.2 * findMedian ? "  MISSED" : "");
    std::fflush(stdout);
    dir.remove();

    // A folder holding a link to "/", as a user's may: the whole disk, each
    // folder once, and an end.
    QTemporaryDir linkDir;
    const QByteArray linkRoot = QFile::encodeName(linkDir.path());
    const QByteArray link = linkRoot + "/Laufwerk_Z";
    if (linkDir.isValid() && ::symlink("/", link.constData()) == 0) {
        std::vector<double> findLinkMs, listLinkMs;
        for (int i = 0; i < 3; ++i) {
            findLinkMs.push_back(bench::timeFindThroughRootLink(linkRoot, link));
            listLinkMs.push_back(bench::timeProgram({TALVEX_LIST, "tree", linkRoot}, true));
        }
        const double findLink = bench::median(findLinkMs), listLink = bench::median(listLinkMs);
        std::printf("find -L, link to /, no kernel file systems median %8.1f ms (of 3)\n",
                    findLink);
        std::printf("P5 talvex-list tree, link to / median %8.1f ms = %.2f x find -L%s\n", listLink,
                    listLink / findLink, listLink < 0 ? "  FAILED" : "");
        std::fflush(stdout);
    }

    // Fifty files a folder at every size, so only the number of names grows.
    for (const bench::TreeShape &scaled :
         {bench::TreeShape{4, 50, 50}, bench::TreeShape{20, 100, 50},
          bench::TreeShape{200, 100, 50}}) {
        QTemporaryDir scaledDir;
        const QByteArray scaledRoot = QFile::encodeName(scaledDir.path());
        if (!scaledDir.isValid() || !bench::makeTree(scaledRoot, scaled)) {
            std::printf("could not make the tree\n");
            return 1;
        }
        bench::timeFind(scaledRoot);
        const qint64 names = bench::names(scaled);
        const Walks w = timeWalks(scaledRoot, names >= 1000000 ? 3 : rounds);
        std::printf("P1 scaling %8lld names: walk %8.1f ms = %.3f us a name, %.2f x find "
                    "(lines' digest %s)\n",
                    names, w.walkMs, w.walkMs * 1000 / names, w.walkMs / w.findMs,
                    w.digest.constData());
        std::fflush(stdout);
    }
    return 0;
}
