// "talvex FOLDER", as a file manager's "Öffnen mit" calls it: the built
// program on its own Xvfb opens that folder in its folder list, which makes
// it the process's current folder — read from outside, in /proc.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

#include "support/Fixture.h"
#include "support/X11Windows.h"
#include "support/XvfbServer.h"

#include <sys/prctl.h>
#include <unistd.h>

namespace {

QByteArray currentFolderOf(qint64 pid)
{
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/cwd";
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(link.constData(), target.data(), size_t(target.size()));
    return length < 0 ? QByteArray("(unreadable)") : target.left(length);
}

// The bytes as one word of the shell, each written as printf's octal escape.
QByteArray shellWord(const QByteArray &bytes)
{
    QByteArray escaped;
    for (const char byte : bytes)
        escaped += '\\' + QByteArray::number(uchar(byte), 8).rightJustified(3, '0');
    return "\"$(printf '" + escaped + "')\"";
}

} // namespace

class StartFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void opensTheFolderGiven_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QByteArray>("opened");
        QTest::newRow("absolute") << QByteArrayList{"$ROOT/Musik für Köln"}
                                  << QByteArray("Musik für Köln");
        QTest::newRow("relative to where it was started")
            << QByteArrayList{"Musik für Köln/Alben"} << QByteArray("Musik für Köln/Alben");
        QTest::newRow("after the toolkit's options")
            << QByteArrayList{"-platform", "xcb", "--", "-Minus"} << QByteArray("-Minus");
        QTest::newRow("name that is not UTF-8")
            << QByteArrayList{"Alt\xe4"} << QByteArray("Alt\xe4");
    }

    void opensTheFolderGiven()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QByteArray, opened);
        FolderFixture fx;
        for (const QByteArray &folder :
             {QByteArray("Musik für Köln"), QByteArray("Musik für Köln/Alben"),
              QByteArray("-Minus"), QByteArray("Alt\xe4")})
            fx.folder(folder);
        const QByteArray rootPath =
            QFile::encodeName(QDir(QFile::decodeName(fx.root())).canonicalPath());

        // Through the shell, so that bytes that are not UTF-8 reach argv as
        // they are; it starts the program in the fixture's folder.
        QByteArray command = "cd " + shellWord(rootPath) + " && exec \"$0\"";
        for (QByteArray argument : arguments)
            command += ' ' + shellWord(argument.replace("$ROOT", rootPath));

        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        program.start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QString::fromLatin1(command), QStringLiteral(TALVEX_BINARY)});
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
        const bool shown =
            !waitForWindowsTitled(QStringLiteral("Talvex"), program, 30000).isEmpty();
        const QByteArray folder = currentFolderOf(program.processId());
        const bool running = program.state() == QProcess::Running;
        program.terminate();
        if (!program.waitForFinished(5000)) {
            program.kill();
            program.waitForFinished(5000);
        }
        QVERIFY2(running && shown, program.readAll().constData());
        QCOMPARE(folder, rootPath + '/' + opened);
    }
};

int main(int argc, char **argv)
{
    // Declared first so it is torn down last, after every X client here has disconnected.
    XvfbServer xvfb;
    if (!xvfb.startForThisProcess(std::string(TALVEX_LOG_DIR) + "/startfolder-xvfb.log"))
        return 1;

    QGuiApplication app(argc, argv);
    StartFolderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startfolder.moc"
