#include "platform/MemoryReuse.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace talvex;

namespace {

constexpr const char *kChild = "--start-again-child";

// Whether the block at `address`, a mapping of its own, may be given huge
// pages: the kernel says so once the allocator asked for them.
QByteArray hugePagesAskedFor(const void *address)
{
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's allocator is not the C library's and never asks.
    Q_UNUSED(address);
    return "(sanitizer)";
#else
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return "?";
    const auto at = reinterpret_cast<quintptr>(address);
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int blank = line.indexOf(' ');
        if (dash > 0 && blank > dash && !line.left(blank).contains(':')) {
            bool ok1 = false, ok2 = false;
            const quintptr from = line.left(dash).toULongLong(&ok1, 16);
            const quintptr to = line.mid(dash + 1, blank - dash - 1).toULongLong(&ok2, 16);
            inside = ok1 && ok2 && from <= at && at < to;
        } else if (inside && line.startsWith("THPeligible:")) {
            return line.mid(int(sizeof "THPeligible:") - 1).trimmed();
        }
    }
    return "?";
#endif
}

// The child: says each start, then what it runs with and what the programs
// it starts would get.
int child(char **argv)
{
    std::printf("start %d\n", int(::getpid()));
    std::fflush(stdout);
    startAgainWithHugePages(argv);
    // Above the size glibc maps on its own.
    void *block = std::malloc(64 << 20);
    const QByteArray asked = hugePagesAskedFor(block);
    const char *tunables = std::getenv("GLIBC_TUNABLES");
    const char *before = std::getenv("TALVEX_TUNABLES_BEFORE");
    QFile comm(QStringLiteral("/proc/self/comm"));
    const QByteArray name = comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : "?";
    std::printf("name %s\nhuge pages %s\nenvironment %s\nleft %s\n", name.constData(),
                asked.constData(), tunables ? tunables : "-", before ? before : "-");
    std::free(block);
    return 0;
}

bool kernelGivesHugePagesWhenAsked()
{
    QFile file(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("[madvise]");
}

} // namespace

class TestMemoryReuse : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startAgainWithHugePages_data();
    void startAgainWithHugePages();
};

void TestMemoryReuse::startAgainWithHugePages_data()
{
    QTest::addColumn<QByteArray>("tunables"); // "-": not set
    QTest::addColumn<bool>("startedAgain");
    QTest::newRow("no tunables") << QByteArray("-") << true;
    QTest::newRow("the user's tunables kept") << QByteArray("glibc.malloc.tcache_count=7") << true;
    QTest::newRow("the user's own choice of huge pages")
        << QByteArray("glibc.malloc.hugetlb=0") << false;
}

// Started again at most once, as the same process with the same arguments,
// and what the program starts later sees the user's environment.
void TestMemoryReuse::startAgainWithHugePages()
{
    QFETCH(QByteArray, tunables);
    QFETCH(bool, startedAgain);
    const bool asked = kernelGivesHugePagesWhenAsked();
    // Otherwise there is nothing to ask for: never started again.
    startedAgain = startedAgain && asked;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TALVEX_TUNABLES_BEFORE"));
    if (tunables == "-")
        environment.remove(QStringLiteral("GLIBC_TUNABLES"));
    else
        environment.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(tunables));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChild)});
    QVERIFY(process.waitForStarted());
    const qint64 pid = process.processId();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    const QByteArray start = "start " + QByteArray::number(pid);
    QList<QByteArray> expected = {start};
    if (startedAgain)
        expected << start;
    // Known by its own name in ps and top, however it was started.
    expected << "name " +
                    QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15).toUtf8();
#ifdef __SANITIZE_ADDRESS__
    expected << QByteArray("huge pages (sanitizer)");
#else
    if (asked)
        expected << QByteArray(startedAgain ? "huge pages 1" : "huge pages 0");
    else // the kernel's choice, not the program's
        lines.removeIf([](const QByteArray &line) { return line.startsWith("huge pages "); });
#endif
    expected << "environment " + tunables << "left -";
    QCOMPARE(lines, expected);
    if (!asked)
        QSKIP("the kernel gives huge pages to all memory or to none: nothing to ask for");
}

int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], kChild) == 0)
        return child(argv);
    QCoreApplication application(argc, argv);
    TestMemoryReuse test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_memoryreuse.moc"
