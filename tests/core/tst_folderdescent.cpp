#include "platform/FolderDescent.h"
#include "support/AsOrdinaryUser.h"
#include "support/Fixture.h"

#include <QDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace talvex;

namespace {

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                   .size());
}

// A tree to read ahead in: wide folders, a deep chain that gives
// descriptors back, a link back up, a second way to a folder, a hidden
// folder and one that cannot be read (by an ordinary user).
void makeMixedTree(const FolderFixture &fx)
{
    fx.folder("s");
    for (int w = 0; w < 30; ++w) {
        const QByteArray wide = "s/w" + QByteArray::number(w).rightJustified(2, '0');
        fx.folder(wide);
        for (int u = 0; u < 4; ++u) {
            fx.folder(wide + "/u" + QByteArray::number(u));
            fx.file(wide + "/u" + QByteArray::number(u) + "/Lied.mp3");
        }
    }
    fx.folder("s/tief");
    QVERIFY(!fx.chain("s/tief", 40, "k", "f", "z").isEmpty());
    fx.link("s/w03/zurück", "..");
    fx.link("s/w05/nochmal", "../w07");
    fx.folder("s/w09/.versteckt");
    fx.folder("s/w09/.versteckt/innen");
    fx.file("s/w10/u0/geheim.mp3");
    QVERIFY(::chmod(fx.root().constData(), 0755) == 0);
    QVERIFY(::chmod(fx.path("s/w10").constData(), 0000) == 0);
}

// Every folder below `start` as the descent enters or passes it by, with
// the entries it read: depth first, in the entries' order, hidden ones
// included. `enterAtMost` stops after so many folders entered.
QStringList walkLog(FolderDescent &descent, const QByteArray &start, int enterAtMost = -1)
{
    QStringList log;
    if (!descent.enterStart(start))
        return {QStringLiteral("start not entered")};
    std::vector<size_t> next{0};
    QByteArray path;
    std::vector<qsizetype> pathLength{0};
    int entered = 0;
    while (!next.empty() && entered != enterAtMost) {
        const FolderRead &read = descent.innermost();
        if (next.back() >= read.items().size()) {
            descent.leave();
            next.pop_back();
            path.truncate(pathLength.back());
            pathLength.pop_back();
            continue;
        }
        const FolderItem &item = read.items()[next.back()++];
        const QByteArray name = read.rawName(item);
        if (!item.isDirectory() || isDotOrDotDot(name.constData()))
            continue;
        const QByteArray below = path + '/' + name;
        if (!descent.enter(name.constData())) {
            log.append(QStringLiteral("%1 passed by: %2 %3")
                           .arg(QFile::decodeName(below))
                           .arg(int(descent.lastSkip()))
                           .arg(descent.lastError()));
            continue;
        }
        ++entered;
        QStringList names;
        for (const FolderItem &inner : descent.innermost().items())
            names.append(descent.innermost().name(inner));
        log.append(QFile::decodeName(below) + QLatin1String(": ") + names.join(QLatin1Char(',')));
        pathLength.push_back(path.size());
        path = below;
        next.push_back(0);
    }
    return log;
}

// Too few descriptors to read ahead: the walk on one thread.
const int kOneThread = 8;

bool sameWalk(const QStringList &oneThread, const QStringList &readAhead)
{
    if (oneThread == readAhead)
        return true;
    for (qsizetype i = 0; i < qMax(oneThread.size(), readAhead.size()); ++i) {
        if (oneThread.value(i) != readAhead.value(i)) {
            qWarning("line %lld: one thread \"%s\", read ahead \"%s\"", qlonglong(i),
                     qPrintable(oneThread.value(i)), qPrintable(readAhead.value(i)));
            break;
        }
    }
    return false;
}

} // namespace

class TestFolderDescent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void staysWithinItsDescriptors();
    void folderReplacedMeanwhileIsNotEntered();
    void loopIsNotEntered();
    void readAheadWalksAsOneThread_data();
    void readAheadWalksAsOneThread();
    void readAheadStaysWithinTheProcessLimit();
    void stopLeavesNoReadBehind_data();
    void stopLeavesNoReadBehind();
};

void TestFolderDescent::staysWithinItsDescriptors()
{
    FolderFixture fx;
    fx.folder("s");
    const int depth = 40;
    QVERIFY(!fx.chain("s", depth, "k", "f", "z").isEmpty());
    const int before = openDescriptors();
    FolderDescent descent(4);
    QVERIFY(descent.enterStart(fx.path("s")));
    int most = 0;
    for (int i = 0; i < depth; ++i) {
        QVERIFY(descent.enter("k"));
        most = std::max(most, openDescriptors() - before);
    }
    // On the way back, each folder of the chain has its side folder entered.
    for (int i = 1; i < depth; ++i) {
        descent.leave();
        QVERIFY2(descent.enter("z"), qPrintable(QString::number(i)));
        QCOMPARE(descent.innermost().items().size(), size_t(3)); // ".", "..", "f"
        descent.leave();
        most = std::max(most, openDescriptors() - before);
    }
    descent.leave();
    QCOMPARE(descent.depth(), size_t(1));
    QVERIFY2(most <= 4, qPrintable(QString::number(most)));
    QVERIFY(descent.reopenCount() > 0);
}

void TestFolderDescent::folderReplacedMeanwhileIsNotEntered()
{
    FolderFixture fx;
    fx.folder("s");
    fx.folder("s/a");
    fx.folder("s/a/b");
    fx.folder("s/a/b/c");
    fx.folder("s/a/z");
    FolderDescent descent(3);
    QVERIFY(descent.enterStart(fx.path("s")));
    QVERIFY(descent.enter("a"));
    QVERIFY(descent.enter("b"));
    QVERIFY(descent.enter("c")); // "a" gives its descriptor back here
    // "a" is moved away and another folder takes its name.
    QVERIFY(QDir().rename(QFile::decodeName(fx.path("s/a")), QFile::decodeName(fx.path("s/alt"))));
    fx.folder("s/a");
    fx.folder("s/a/z");
    descent.leave();
    descent.leave();
    QVERIFY(!descent.enter("z"));
}

void TestFolderDescent::loopIsNotEntered()
{
    FolderFixture fx;
    fx.folder("s");
    fx.folder("s/a");
    fx.link("s/a/zurück", "..");
    FolderDescent descent;
    QVERIFY(descent.enterStart(fx.path("s")));
    QVERIFY(descent.enter("a"));
    QVERIFY(!descent.enter("zurück"));
    QCOMPARE(descent.depth(), size_t(2));
}

void TestFolderDescent::readAheadWalksAsOneThread_data()
{
    QTest::addColumn<int>("descriptors");
    QTest::addColumn<quint32>("aheadMask");
    QTest::newRow("as many as the process gives") << 0 << quint32(MaskEverything);
    // Half of them read ahead; the chain gives the others back and opens them again.
    QTest::newRow("few descriptors") << 16 << quint32(MaskEverything);
    // Hidden folders are entered though not read ahead.
    QTest::newRow("hidden ones not read ahead") << 0 << quint32(MaskNothingHidden);
}

void TestFolderDescent::readAheadWalksAsOneThread()
{
    QFETCH(int, descriptors);
    QFETCH(quint32, aheadMask);
    FolderFixture fx;
    makeMixedTree(fx);
    const bool same = asOrdinaryUser([&] {
        FolderDescent oneThread(kOneThread);
        FolderDescent readAhead(descriptors);
        readAhead.readAheadAtOnce();
        readAhead.readAheadFolders(aheadMask);
        const QStringList expected = walkLog(oneThread, fx.path("s"));
        const QStringList log = walkLog(readAhead, fx.path("s"));
        return expected.size() > 150 && sameWalk(expected, log) &&
               oneThread.readAheadDescriptors() == 0 && readAhead.readAheadDescriptors() > 0;
    });
    QVERIFY(::chmod(fx.path("s/w10").constData(), 0755) == 0);
    QVERIFY(same);
}

void TestFolderDescent::readAheadStaysWithinTheProcessLimit()
{
    FolderFixture fx;
    makeMixedTree(fx);
    QVERIFY(::chmod(fx.path("s/w10").constData(), 0755) == 0);
    FolderDescent oneThread(kOneThread);
    const QStringList expected = walkLog(oneThread, fx.path("s"));
    // The limit is what the process may open; the descent takes half of what is left.
    const bool within = inChildProcess([&] {
        const int before = openDescriptors();
        const rlimit low{rlim_t(before + 40), rlim_t(before + 40)};
        if (::setrlimit(RLIMIT_NOFILE, &low) != 0)
            return false;
        int most = 0;
        // Stopped after each folder in turn, counting what is open there.
        for (int step = 1; step <= expected.size(); ++step) {
            FolderDescent descent;
            descent.readAheadAtOnce();
            if (descent.descriptorLimit() != 20)
                return false;
            walkLog(descent, fx.path("s"), step);
            most = std::max(most, openDescriptors() - before);
        }
        FolderDescent descent;
        descent.readAheadAtOnce();
        const QStringList log = walkLog(descent, fx.path("s"));
        return sameWalk(expected, log) && most <= descent.descriptorLimit() &&
               descent.readAheadDescriptors() > 0 &&
               descent.readAheadDescriptors() <= descent.descriptorLimit() / 2;
    });
    QVERIFY(within);
}

void TestFolderDescent::stopLeavesNoReadBehind_data()
{
    QTest::addColumn<int>("entered");
    QTest::newRow("at the start") << 0;
    QTest::newRow("in the first folder") << 1;
    QTest::newRow("deep down") << 50;
}

void TestFolderDescent::stopLeavesNoReadBehind()
{
    QFETCH(int, entered);
    FolderFixture fx;
    makeMixedTree(fx);
    QVERIFY(::chmod(fx.path("s/w10").constData(), 0755) == 0);
    const int before = openDescriptors();
    {
        // A stop leaves the descent where it is, with reads queued and under way.
        FolderDescent descent;
        descent.readAheadAtOnce();
        walkLog(descent, fx.path("s"), entered);
        QVERIFY(descent.readAheadDescriptors() > 0);
    }
    QCOMPARE(openDescriptors(), before);
}

QTEST_GUILESS_MAIN(TestFolderDescent)
#include "tst_folderdescent.moc"
