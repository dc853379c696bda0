// talvex-list over the machine it runs on: a link to "/" in a user's folder,
// and a start inside /proc, where every process links back to "/" and to
// itself. Both runs end, and list each folder of the machine at most once.
#include "support/Fixture.h"

#include <QProcess>
#include <QSet>
#include <QTest>

#include <sys/stat.h>

namespace {

struct Run
{
    bool ended = false;
    int exitCode = -1;
    QList<QByteArray> headings; // the folders' paths
    QByteArray err;
};

// The whole disk: generous for a loaded machine and a sanitizer build.
const int kWholeDiskMs = 280000;

Run listTree(const QByteArray &folder)
{
    QProcess process;
    process.start(QStringLiteral(TALVEX_LIST), {"tree", QFile::decodeName(folder)});
    Run run;
    QByteArray out;
    // Read as it comes, so the process never waits on a full pipe.
    while (process.state() != QProcess::NotRunning && process.waitForReadyRead(kWholeDiskMs))
        out += process.readAllStandardOutput();
    // waitForFinished() is false for a process that has already ended.
    run.ended =
        (process.state() == QProcess::NotRunning || process.waitForFinished(kWholeDiskMs)) &&
        process.exitStatus() == QProcess::NormalExit;
    out += process.readAllStandardOutput();
    run.exitCode = process.exitCode();
    run.err = process.readAllStandardError();
    const QByteArray prefix = "Ordnername=    ";
    const QByteArray suffix = "  ##";
    for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith(prefix) && line.endsWith(suffix))
            run.headings.append(
                line.mid(prefix.size(), line.size() - prefix.size() - suffix.size()));
    }
    return run;
}

// Folders are told apart by device and inode; a heading whose folder has
// gone since (other tests come and go in /tmp) counts for nothing.
QStringList listedTwice(const QList<QByteArray> &headings)
{
    QSet<QPair<quint64, quint64>> seen;
    QStringList twice;
    for (const QByteArray &path : headings) {
        struct stat st;
        if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        if (seen.contains({st.st_dev, st.st_ino}))
            twice.append(QString::fromUtf8(path));
        seen.insert({st.st_dev, st.st_ino});
    }
    return twice;
}

// Every message on standard error names a folder and one of the reasons.
bool messagesKnown(const QByteArray &err)
{
    for (const QByteArray &line : err.split('\n')) {
        if (!line.isEmpty() && !line.contains("übersprungen: in diesem Lauf schon aufgeführt") &&
            !line.contains("übersprungen: Dateisystem des Kernels") &&
            !line.contains("nicht (ganz) gelesen:"))
            return false;
    }
    return true;
}

} // namespace

class TestWholeSystem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linkToRoot();
    void startInProc();
};

void TestWholeSystem::linkToRoot()
{
    FolderFixture fx;
    fx.file("a.txt");
    fx.link("Laufwerk_Z", "/");
    const Run run = listTree(fx.root());
    QVERIFY(run.ended);
    // 1: a folder vanished or could not be read during the walk, as find says too.
    QVERIFY2(run.exitCode == 0 || run.exitCode == 1, run.err.constData());
    QVERIFY2(messagesKnown(run.err), run.err.constData());
    const QByteArray drive = fx.path("Laufwerk_Z");
    QVERIFY(run.headings.contains(fx.root()));
    QVERIFY(run.headings.contains(drive + "/etc"));
    for (const char *kernel : {"/proc/", "/sys/", "/dev/pts/"}) {
        for (const QByteArray &heading : run.headings)
            QVERIFY2(!heading.startsWith(drive + kernel), heading.constData());
    }
    QCOMPARE(listedTwice(run.headings), QStringList());
}

void TestWholeSystem::startInProc()
{
    const Run run = listTree("/proc/self");
    QVERIFY(run.ended);
    QVERIFY2(run.exitCode == 0 || run.exitCode == 1, run.err.constData());
    QVERIFY2(messagesKnown(run.err), run.err.constData());
    QVERIFY(!run.headings.isEmpty());
    // The process's own folder is listed, and through its link to "/" the
    // disk, but no other part of /proc and no second copy of anything.
    const QByteArray start = run.headings.first();
    QVERIFY2(start.startsWith("/proc/"), start.constData());
    for (const QByteArray &heading : run.headings) {
        QVERIFY2(heading.startsWith(start), heading.constData());
        QVERIFY2(!heading.contains("/root/proc/") && !heading.contains("/root/sys/"),
                 heading.constData());
    }
    QCOMPARE(listedTwice(run.headings), QStringList());
}

QTEST_GUILESS_MAIN(TestWholeSystem)
#include "tst_wholesystem.moc"
