/*
 * Installs the build once into a temporary prefix with cmake --install and then checks the
 * installed tree from outside. The checks cover file presence, icon sizes, the desktop entry
 * (validated, then queried through gio with a private XDG setup), metainfo through appstreamcli,
 * and manual pages through man --warnings. They also cover one version string everywhere, lookup
 * of help and plugin from installed paths, a start of the GUI program on a private Xvfb display,
 * library dependencies read with readelf, and talvex-list running without a display. The TALVEX_*
 * macros give the build's install directories relative to the prefix.
 */
#include "automation/Session.h"
#include "info/HelpLaunch.h"
#include "support/X11Windows.h"
#include "support/XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

const QString kId = QStringLiteral("org.talvex.Talvex");

struct Run
{
    // Stays -1 unless the process started and exited normally, so a crash or a failed start never
    // reads as success.
    int exitCode = -1;
    QString output;
};

// Runs a program with stdout and stderr merged. If it cannot start within 10 s, the output holds
// the program name and Qt's error text instead.
Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    if (!process.waitForStarted(10000)) {
        result.output = program + QStringLiteral(": ") + process.errorString();
        return result;
    }
    process.waitForFinished(60000);
    result.output = QString::fromLocal8Bit(process.readAll());
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // An unopenable file yields an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyFileInPlace_data();
    void everyFileInPlace();
    void iconSizes_data();
    void iconSizes();
    void desktopEntry();
    void offeredForFoldersNotTheirDefault_data();
    void offeredForFoldersNotTheirDefault();
    void metainfo();
    void manualPages_data();
    void manualPages();
    void oneVersionEverywhere();
    void installedProgramFindsItsHelp();
    void installedProgramStarts();
    void installedProgramFindsItsPlugin();
    void onlyThePluginNeedsTheOffice();
    void installedListNeedsNoDisplay();

private:
    // Paths are resolved inside the temporary prefix filled by initTestCase; every slot reads that
    // one installation.
    QString installed(const QString &relative) const { return m_prefix.filePath(relative); }
    QString data(const QString &relative) const
    {
        return installed(QStringLiteral(TALVEX_DATADIR "/") + relative);
    }

    // Holds the installation; QTemporaryDir removes it when the test object is destroyed.
    QTemporaryDir m_prefix;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    // Installs the existing build tree; the install's output becomes the failure message.
    const Run install = run(QStringLiteral(TALVEX_CMAKE),
                            {QStringLiteral("--install"), QStringLiteral(TALVEX_BUILD_DIR),
                             QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
}

void TestInstall::everyFileInPlace_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("program") << TALVEX_BINDIR "/talvex";
    QTest::newRow("command-line program") << TALVEX_BINDIR "/talvex-list";
    QTest::newRow("its manual page") << TALVEX_MANDIR "/man1/talvex-list.1";
#ifdef TALVEX_WITH_WRITER
    // The plugin row exists only when the build includes the writer plugin.
    QTest::newRow("word-processor plugin") << TALVEX_LIBDIR "/talvex/talvex-writer.so";
#endif
    QTest::newRow("help page") << TALVEX_DATADIR "/talvex/Talvex.html";
    QTest::newRow("desktop entry") << TALVEX_DATADIR "/applications/org.talvex.Talvex.desktop";
    QTest::newRow("manual page") << QStringLiteral(TALVEX_MANDIR "/man1/talvex.1");
    QTest::newRow("metainfo") << TALVEX_DATADIR "/metainfo/org.talvex.Talvex.metainfo.xml";
    for (const char *size : {"48x48", "128x128", "256x256"})
        QTest::addRow("icon %s", size)
            << QStringLiteral(TALVEX_DATADIR "/icons/hicolor/%1/apps/org.talvex.Talvex.png")
                   .arg(QLatin1String(size));
    QTest::newRow("scalable icon")
        << TALVEX_DATADIR "/icons/hicolor/scalable/apps/org.talvex.Talvex.svg";
}

void TestInstall::everyFileInPlace()
{
    QFETCH(QString, path);
    const QFileInfo file(installed(path));
    QVERIFY2(file.isFile(), qPrintable(path));
    QVERIFY2(file.size() > 0, qPrintable(path));
    // Only the two programs must be executable.
    if (path.endsWith(QLatin1String("/talvex")) || path.endsWith(QLatin1String("/talvex-list")))
        QVERIFY(file.isExecutable());
    if (path.endsWith(QLatin1String(".html")))
        QCOMPARE(contents(file.filePath()),
                 contents(QStringLiteral(TALVEX_SOURCE_DIR "/resources/Talvex.html")));
}

void TestInstall::iconSizes_data()
{
    QTest::addColumn<int>("size");
    for (int size : {48, 128, 256})
        QTest::addRow("%d", size) << size;
}

void TestInstall::iconSizes()
{
    QFETCH(int, size);
    // QImageReader reads the format and size from the file header without decoding the image.
    QImageReader reader(
        data(QStringLiteral("icons/hicolor/%1x%1/apps/org.talvex.Talvex.png").arg(size)));
    QCOMPARE(reader.format(), QByteArray("png"));
    QCOMPARE(reader.size(), QSize(size, size));
}

void TestInstall::desktopEntry()
{
    const QString entry = data(QStringLiteral("applications/org.talvex.Talvex.desktop"));
    const Run validate = run(QStringLiteral("desktop-file-validate"), {entry});
    // Validation must exit 0 and print nothing, so warnings count as failures too.
    QVERIFY2(validate.exitCode == 0 && validate.output.trimmed().isEmpty(),
             qPrintable(validate.output));

    // Read as INI; the group name selects the [Desktop Entry] section.
    QSettings desktop(entry, QSettings::IniFormat);
    desktop.beginGroup(QStringLiteral("Desktop Entry"));
    QCOMPARE(desktop.value(QStringLiteral("Exec")).toString(), QStringLiteral("talvex %f"));
    // The list's closing ";" starts a comment for QSettings.
    QCOMPARE(desktop.value(QStringLiteral("MimeType")).toString(),
             QStringLiteral("inode/directory"));
    QCOMPARE(desktop.value(QStringLiteral("Icon")).toString(), kId);
    QCOMPARE(desktop.value(QStringLiteral("Name")).toString(), QStringLiteral("Talvex"));
}

void TestInstall::offeredForFoldersNotTheirDefault_data()
{
    QTest::addColumn<bool>("oursFirst");
    QTest::newRow("the desktop's folder first") << false;
    QTest::newRow("the installed folder first") << true;
}

// As a desktop sees the installed entry once its package has indexed it: a
// file manager's "Öffnen mit" lists Talvex for a folder, and the folder
// handler the desktop names in its list of defaults stays the one a double
// click opens, wherever our entry stands in the search order.
void TestInstall::offeredForFoldersNotTheirDefault()
{
    QFETCH(bool, oursFirst);
    QTemporaryDir desktop;
    QVERIFY(desktop.isValid());
    const QDir folder(desktop.path());
    QVERIFY(folder.mkpath(QStringLiteral("share/applications")) &&
            folder.mkpath(QStringLiteral("empty")));
    // Writes a file under the fake desktop directory and reports whether every byte was written.
    const auto write = [&folder](const QString &name, const QByteArray &text) {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    // A file manager that claims folders, named as their default in mimeapps.list below.
    QVERIFY(write(QStringLiteral("share/applications/dateimanager.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Dateimanager\nExec=true %U\n"
                  "MimeType=inode/directory;\n"));
    QVERIFY(write(QStringLiteral("share/applications/mimeapps.list"),
                  "[Default Applications]\ninode/directory=dateimanager.desktop\n"));
    const QString ours = installed(QStringLiteral(TALVEX_DATADIR));
    const QString theirs = folder.filePath(QStringLiteral("share"));
    // Builds the MIME cache in both data directories, as a package install would.
    for (const QString &data : {ours, theirs}) {
        const Run index = run(QStringLiteral("update-desktop-database"),
                              {data + QStringLiteral("/applications")});
        QVERIFY2(index.exitCode == 0, qPrintable(index.output));
    }

    QProcess gio;
    // Starts from an empty environment rather than the system one, so only the variables set here
    // reach gio.
    QProcessEnvironment environment;
    const QString empty = folder.filePath(QStringLiteral("empty"));
    // The entry is offered only where its program is found on the path.
    environment.insert(QStringLiteral("PATH"),
                       installed(QStringLiteral(TALVEX_BINDIR)) + QStringLiteral(":/usr/bin:/bin"));
    // Fixes gio's headings to the English text the section lookups below search for.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), oursFirst
                                                            ? ours + QLatin1Char(':') + theirs
                                                            : theirs + QLatin1Char(':') + ours);
    // The user's own data and config directories are pointed at an empty folder, so personal
    // defaults cannot change the answer.
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
        environment.insert(QString::fromLatin1(name), empty);
    gio.setProcessEnvironment(environment);
    gio.setProcessChannelMode(QProcess::MergedChannels);
    gio.start(QStringLiteral("gio"), {QStringLiteral("mime"), QStringLiteral("inode/directory")});
    QVERIFY2(gio.waitForFinished(60000), qPrintable(gio.errorString()));
    const QString answer = QString::fromUtf8(gio.readAll());
    QVERIFY2(gio.exitCode() == 0, qPrintable(answer));
    // Everything after this heading is the list of applications offered for folders.
    const QString registered = answer.section(QStringLiteral("Registered applications:"), 1);
    QVERIFY2(registered.contains(kId + QStringLiteral(".desktop")), qPrintable(answer));
    // The first line of gio's answer names the default handler, which must remain the fake file
    // manager in both orders.
    QVERIFY2(
        answer.section(QLatin1Char('\n'), 0, 0).endsWith(QStringLiteral("dateimanager.desktop")),
        qPrintable(answer));
}

void TestInstall::metainfo()
{
    const QString path = data(QStringLiteral("metainfo/org.talvex.Talvex.metainfo.xml"));
    const Run validate =
        run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                             QStringLiteral("--pedantic"), path});
    // --no-net keeps the validation offline; --pedantic also fails on minor issues.
    QVERIFY2(validate.exitCode == 0, qPrintable(validate.output));

    const QByteArray xml = contents(path);
    QVERIFY(xml.contains("<id>org.talvex.Talvex</id>"));
    QVERIFY(xml.contains("<launchable type=\"desktop-id\">org.talvex.Talvex.desktop</launchable>"));
    // What a software centre shows beside the description.
    QVERIFY(xml.contains("<project_license>"));
    QVERIFY(xml.contains("<screenshot type=\"default\">"));
    // The published picture is the committed one, at the size the metainfo names.
    QImageReader screenshot(QStringLiteral(TALVEX_SOURCE_DIR "/docs/talvex-window.png"));
    const QSize size = screenshot.size();
    QVERIFY2(xml.contains(QStringLiteral("width=\"%1\" height=\"%2\"")
                              .arg(size.width())
                              .arg(size.height())
                              .toUtf8()),
             xml.constData());
    QVERIFY(xml.contains("<release version="));
    // Every setting of the build was filled in.
    QVERIFY2(!xml.contains('@'), xml.constData());
}

void TestInstall::manualPages_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("talvex") << QStringLiteral("talvex.1");
    QTest::newRow("talvex-list") << QStringLiteral("talvex-list.1");
}

// The pages format without a warning from groff.
void TestInstall::manualPages()
{
    QFETCH(QString, page);
    QProcess man;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // A fixed width and locale make formatting independent of the terminal and the user's
    // settings.
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    man.setProcessEnvironment(environment);
    // -l formats the installed file itself rather than a page found through the manual search
    // path.
    man.start(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"),
                                      installed(QStringLiteral(TALVEX_MANDIR "/man1/") + page)});
    QVERIFY2(man.waitForFinished(60000), qPrintable(man.errorString()));
    const QByteArray warnings = man.readAllStandardError();
    QCOMPARE(man.exitCode(), 0);
    // Any groff warning on stderr fails the page.
    QVERIFY2(warnings.isEmpty(), warnings.constData());
    QVERIFY(man.readAllStandardOutput().contains("talvex"));
}

// The version the project declares, and no other, wherever one is named.
void TestInstall::oneVersionEverywhere()
{
    const QString version = QStringLiteral(TALVEX_VERSION);
    const Run program =
        run(installed(QStringLiteral(TALVEX_BINDIR "/talvex")), {QStringLiteral("--version")});
    // The GUI program's answer only has to begin with the name and version followed by a blank.
    QVERIFY2(program.output.startsWith(QStringLiteral("Talvex %1 ").arg(version)),
             qPrintable(program.output));
    const Run list =
        run(installed(QStringLiteral(TALVEX_BINDIR "/talvex-list")), {QStringLiteral("--version")});
    // talvex-list must print exactly this line.
    QCOMPARE(list.output, QStringLiteral("talvex-list (Talvex) %1\n").arg(version));
    for (const char *page : {"talvex.1", "talvex-list.1"}) {
        const QByteArray text =
            contents(installed(QStringLiteral(TALVEX_MANDIR "/man1/") + QLatin1String(page)));
        // The first line of each page is its .TH title, which must carry the quoted name and
        // version.
        const QByteArray title = text.left(text.indexOf('\n'));
        // TALVEX_VERSION is pasted into the literal, so e.g. a version of 1.2 gives "Talvex 1.2"
        // in quotes.
        QVERIFY2(title.startsWith(".TH ") && title.contains("\"Talvex " TALVEX_VERSION "\""),
                 title.constData());
    }
    const QByteArray xml =
        contents(data(QStringLiteral("metainfo/org.talvex.Talvex.metainfo.xml")));
    QVERIFY2(xml.contains("<release version=\"" TALVEX_VERSION "\""), xml.constData());
}

void TestInstall::installedProgramFindsItsHelp()
{
    // Given the installed program's path, the help page must resolve into the installed data
    // directory.
    QCOMPARE(talvex::helpPagePath(installed(QStringLiteral(TALVEX_BINDIR "/talvex"))),
             data(QStringLiteral("talvex/Talvex.html")));
}

// Starts without the build tree: nothing it needs at start lies outside the
// prefix. Its window reaching a private X server shows it is up.
void TestInstall::installedProgramStarts()
{
    XvfbServer xvfb;
    std::string display;
    std::string error;
    // The X server's log goes into the prefix, and display receives the name to connect to.
    QVERIFY2(xvfb.start(QDir(m_prefix.path()).filePath(QStringLiteral("xvfb.log")).toStdString(),
                        &display, &error),
             error.c_str());
    QTemporaryDir elsewhere;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.setProgram(installed(QStringLiteral(TALVEX_BINDIR "/talvex")));
    // A fresh working directory keeps anything relative to the build tree out of reach.
    program.setWorkingDirectory(elsewhere.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    // The program is killed if the test process dies, so no GUI process outlives the test.
    program.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    program.start();
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    // The window search runs only while the program is still running; if it already exited, the
    // next check fails and shows its output.
    QVERIFY2(program.state() != QProcess::Running ||
                 !waitForWindowsTitled(QStringLiteral("Talvex"), program, 30000,
                                       QString::fromStdString(display))
                      .isEmpty(),
             "no window titled Talvex");
    QVERIFY2(program.state() == QProcess::Running, program.readAll().constData());
    // Asks the program to end, then kills it if it has not exited within 5 s.
    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}

void TestInstall::installedProgramFindsItsPlugin()
{
    const QStringList paths = talvex::automation::pluginSearchPaths(
        QStringLiteral("word.application"), installed(QStringLiteral(TALVEX_BINDIR)));
    // The installed plugin must be the first place searched.
    QCOMPARE(paths.first(), installed(QStringLiteral(TALVEX_LIBDIR "/talvex/talvex-writer.so")));
}

// Where no office is installed the program must still start, so only the
// plugin may pull in the office's libraries.
void TestInstall::onlyThePluginNeedsTheOffice()
{
    // readelf -d lists the dynamic section, whose NEEDED entries are the libraries loaded at
    // start.
    const Run program =
        run(QStringLiteral("readelf"),
            {QStringLiteral("-d"), installed(QStringLiteral(TALVEX_BINDIR "/talvex"))});
    QVERIFY2(program.exitCode == 0, qPrintable(program.output));
    QVERIFY(program.output.contains(QLatin1String("(NEEDED)")));
    QVERIFY2(!program.output.contains(QLatin1String("libuno")), qPrintable(program.output));

#ifdef TALVEX_WITH_WRITER
    const Run plugin = run(QStringLiteral("readelf"),
                           {QStringLiteral("-d"),
                            installed(QStringLiteral(TALVEX_LIBDIR "/talvex/talvex-writer.so"))});
    // Checked only when the plugin is built.
    QVERIFY2(plugin.output.contains(QLatin1String("libuno_cppu")), qPrintable(plugin.output));
#endif
}

// talvex-list is for scripts and terminals: no display, no widget libraries.
void TestInstall::installedListNeedsNoDisplay()
{
    const QString list = installed(QStringLiteral(TALVEX_BINDIR "/talvex-list"));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Every variable that would let Qt reach a display is removed.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    program.setProcessEnvironment(environment);
    program.start(list, {QStringLiteral("names"), m_prefix.path()});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 0);
    // One output line must be exactly the bin directory's name.
    QVERIFY(program.readAllStandardOutput().split('\n').contains(QByteArray(TALVEX_BINDIR)));

    const Run libraries = run(QStringLiteral("readelf"), {QStringLiteral("-d"), list});
    // The program links Qt Core but not Qt Gui.
    QVERIFY2(libraries.output.contains(QLatin1String("libQt6Core")), qPrintable(libraries.output));
    QVERIFY2(!libraries.output.contains(QLatin1String("libQt6Gui")), qPrintable(libraries.output));
}

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
