// What an office started by the Writer backend keeps in the user's profile
// between two starts. Each start runs in a child process of this test, as the
// program's first export does, and its office is quit again as a user would.
#include "automation/Backend.h"
#include "automation/PluginLoader.h"
#include "support/OfficeDocument.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>

using namespace talvex::automation;

namespace {

class NoClipboard : public BackendHost
{
public:
    QString clipboardText() override { return {}; }
};

QString profileFolder(const QString &home)
{
    return home + QStringLiteral("/.config/libreoffice/4/user");
}

// Where the office reports its graphics self-test, each time it runs it.
QString selfTestLog(const QString &home)
{
    return profileFolder(home) + QStringLiteral("/GraphicsRenderTests.log");
}

QString settingsFile(const QString &home)
{
    return profileFolder(home) + QStringLiteral("/registrymodifications.xcu");
}

// The child side: starts an office under HOME through the plugin, then quits
// it. Exit 0 when both went well.
int startAndQuitOffice(const QString &home)
{
    std::signal(SIGPIPE, SIG_IGN);
    useOfficeHome(home);
    QString reason;
    Backend *backend = loadBackendPlugin(QStringLiteral(TALVEX_WRITER_PLUGIN), &reason);
    if (!backend) {
        std::printf("cannot load the plugin: %s\n", qPrintable(reason));
        return 2;
    }
    NoClipboard host;
    int result = 0;
    try {
        const Value word = backend->createApplication(QStringLiteral("word.application"), host);
        word.get(QStringLiteral("Documents")).call(QStringLiteral("Add"));
    } catch (const Error &error) {
        std::printf("%s\n", qPrintable(error.text()));
        result = 1;
    }
    backend->shutdown();
    if (!endOffices(home)) {
        std::printf("the office did not quit\n");
        result = 1;
    }
    return result;
}

// The version the profile says the office last started as; empty when none.
QString lastVersion(const QString &home)
{
    QFile file(settingsFile(home));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression entry(
        QStringLiteral("oor:name=\"ooSetupLastVersion\"[^>]*><value>([^<]*)</value>"));
    return entry.match(QString::fromUtf8(file.readAll())).captured(1);
}

// A profile that so far holds only the last version seen, as an office of
// that version leaves it.
bool writeLastVersion(const QString &home, const QString &version)
{
    if (!QDir().mkpath(profileFolder(home)))
        return false;
    QFile file(settingsFile(home));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString text =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
            "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
            "<item oor:path=\"/org.openoffice.Setup/Product\"><prop "
            "oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>%1</value></prop></item>\n"
            "</oor:items>\n")
            .arg(version);
    return file.write(text.toUtf8()) > 0;
}

} // namespace

class TestOfficeProfile : public QObject
{
    Q_OBJECT

private:
    static bool startOffice(const QString &home, QString *output);

private Q_SLOTS:
    void selfTestRunsOncePerVersion_data();
    void selfTestRunsOncePerVersion();
};

bool TestOfficeProfile::startOffice(const QString &home, QString *output)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start-office"), home});
    const bool finished = child.waitForFinished(180000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
        killOffices(home);
    }
    *output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// LibreOffice runs its graphics self-test, seconds of work before it takes
// any connection, at each start until its profile records that it has
// started as its present version; an office whose documents stay hidden
// never records that on its own.
void TestOfficeProfile::selfTestRunsOncePerVersion_data()
{
    QTest::addColumn<QString>("recordedBefore");
    QTest::addColumn<bool>("firstStartRunsSelfTest");
    QTest::newRow("new profile") << QString() << true;
    QTest::newRow("profile of an older version") << QStringLiteral("7.0") << true;
    // A later version's profile (the user went back) is not set back.
    QTest::newRow("profile of a later version") << QStringLiteral("99.1") << false;
}

void TestOfficeProfile::selfTestRunsOncePerVersion()
{
    QFETCH(QString, recordedBefore);
    QFETCH(bool, firstStartRunsSelfTest);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    if (!recordedBefore.isEmpty())
        QVERIFY(writeLastVersion(home.path(), recordedBefore));

    QString output;
    QVERIFY2(startOffice(home.path(), &output), qPrintable(output));
    const QString recorded = lastVersion(home.path());
    // The first start shows that the self-test leaves its report where we
    // look for it; only the second start's report counts.
    QCOMPARE(QFile::remove(selfTestLog(home.path())), firstStartRunsSelfTest);
    QVERIFY2(startOffice(home.path(), &output), qPrintable(output));

    QVERIFY2(!QFile::exists(selfTestLog(home.path())), "the second start ran the self-test");
    QCOMPARE(lastVersion(home.path()), recorded);
    if (firstStartRunsSelfTest)
        QVERIFY2(!recorded.isEmpty() && recorded != recordedBefore, qPrintable(recorded));
    else
        QCOMPARE(recorded, recordedBefore);
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--start-office")
        return startAndQuitOffice(QString::fromLocal8Bit(argv[2]));
    TestOfficeProfile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_officeprofile.moc"
