#include "platform/FolderDescent.h"
#include "support/Fixture.h"

#include <QDir>
#include <QTest>

using namespace talvex;

namespace {

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                   .size());
}

} // namespace

class TestFolderDescent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void staysWithinItsDescriptors();
    void folderReplacedMeanwhileIsNotEntered();
    void loopIsNotEntered();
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

QTEST_GUILESS_MAIN(TestFolderDescent)
#include "tst_folderdescent.moc"
