// The catalogue on the command line: talvex-list tree in each format on the
// 210 000-name tree against the plain tree listing and against tree(1)'s JSON
// on the same tree in the same run; then the catalogue's peak memory from
// 10 000 to 1 000 000 names, which must not grow with the tree.

#include "BenchTree.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Contender
{
    const char *name;
    std::vector<QByteArray> arguments; // the tree's folder is added
    std::vector<double> ms;
    double peakMb = 0;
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
    const QByteArray list = TALVEX_LIST;
    std::vector<Contender> contenders{
        {"talvex-list tree (text)", {list, "tree"}, {}},
        {"--format text", {list, "tree", "--format", "text"}, {}},
        {"--format text --summary", {list, "tree", "--format", "text", "--summary"}, {}},
        {"--format csv", {list, "tree", "--format", "csv"}, {}},
        {"--format json", {list, "tree", "--format", "json"}, {}},
        {"--format json --columns=", {list, "tree", "--format", "json", "--columns="}, {}},
        {"--format markdown", {list, "tree", "--format", "markdown"}, {}},
        {"--format html", {list, "tree", "--format", "html"}, {}},
        {"tree -a -J", {"tree", "-a", "-J"}, {}},
        {"tree -a -J -s -D", {"tree", "-a", "-J", "-s", "-D", "--timefmt", "%FT%T%z"}, {}},
        // tree's own page with links, sizes and dates, the nearest to ours.
        {"tree -a -H . -s -D", {"tree", "-a", "-H", ".", "-s", "-D"}, {}},
        // What asking each file for its size and time costs by itself.
        {"find -printf size, time", {"find", "-type", "f", "-printf", "%s %T+\\n"}, {}},
    };
    for (Contender &contender : contenders) {
        if (contender.arguments.front() == "find")
            contender.arguments.insert(contender.arguments.begin() + 1, root);
        else
            contender.arguments.push_back(root);
    }
    bench::runProgram(contenders.front().arguments); // the same warm cache for all
    // Round by round, so a busy spell of the machine slows every contender alike.
    for (int i = 0; i < rounds; ++i) {
        for (Contender &contender : contenders) {
            const bench::Run run = bench::runProgram(contender.arguments);
            contender.ms.push_back(run.ok ? run.ms : -1);
            contender.peakMb = std::max(contender.peakMb, run.peakMb);
        }
    }
    const double text = bench::median(contenders[0].ms);
    const double treeJson = bench::median(contenders[8].ms);
    for (const Contender &contender : contenders) {
        const double ms = bench::median(contender.ms);
        std::printf("%-26s median %8.1f ms = %.2f x text, %.2f x tree -a -J, peak %.1f MB%s\n",
                    contender.name, ms, ms / text, ms / treeJson, contender.peakMb,
                    ms < 0 ? "  FAILED" : "");
    }
    std::printf("goal: each format at most 1.5 x text, and ahead of tree; sizes and times cost "
                "a stat a file, as find -printf's\n");
    std::fflush(stdout);
    dir.remove();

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
        std::printf("peak memory %8lld names:", bench::names(scaled));
        for (const char *format : {"text", "csv", "json", "markdown", "html"}) {
            const bench::Run run =
                bench::runProgram({list, "tree", "--format", format, "--summary", scaledRoot});
            std::printf("  %s %.1f MB (%.0f ms)", format, run.peakMb, run.ms);
        }
        const bench::Run treeRun = bench::runProgram({"tree", "-a", "-J", "-s", "-D", scaledRoot});
        std::printf("  tree -J %.1f MB\n", treeRun.peakMb);
        std::fflush(stdout);
    }
    return 0;
}
