// The CSV catalogue opened by a real LibreOffice Calc: each cell as written,
// umlauts and quoted separators included, and no byte order mark in the first.
#include "support/Fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// Writes the content to a path inside the fixture with plain POSIX calls; a failed check here
// returns from this helper only, and the caller goes on.
void writeFile(const FolderFixture &fx, const QByteArray &relative, const QByteArray &content)
{
    // O_TRUNC makes a second write replace the file instead of extending it.
    const int fd = ::open(fx.path(relative).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, relative.constData());
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
}

} // namespace

class TestOfficeCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void calcReadsCatalogue();
};

void TestOfficeCsv::calcReadsCatalogue()
{
    // Both soffice on the PATH and the Calc library are required, since soffice alone may be
    // installed without Calc.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty() ||
        !QFile::exists(QStringLiteral("/usr/lib/libreoffice/program/libsclo.so")))
        QSKIP("LibreOffice Calc is not installed (Debian: libreoffice-calc)");
    FolderFixture fx;
    fx.folder("tree");
    // Three bytes here and six below are the sizes the last column must show.
    writeFile(fx, "tree/a.mp3", "abc");
    fx.folder("tree/Ä b");
    // This name holds umlauts, a semicolon, quotes and a comma, and each must survive quoting
    // through both programs.
    writeFile(fx, "tree/Ä b/Grüße; \"x\", 1.txt", "sechs!");
    fx.folder("out");

    QProcess list;
    list.setStandardOutputFile(QFile::decodeName(fx.path("Katalog.csv")));
    // The listing's standard output goes straight into Katalog.csv.
    list.start(QStringLiteral(TALVEX_LIST), {"tree", QFile::decodeName(fx.path("tree")), "--format",
                                             "csv", "--columns", "size"});
    QVERIFY(list.waitForFinished(60000));
    QCOMPARE(list.exitCode(), 0);

    // Read as a double click reads it on this desktop: separated by ";", the
    // character set left to the office; written back as plain UTF-8.
    QProcess calc;
    // A profile inside the fixture keeps the user's own office profile out of the run.
    calc.start(office,
               {"-env:UserInstallation=file://" + QFile::decodeName(fx.path("profile")),
                "--headless", "--infilter=Text - txt - csv (StarCalc):59,34,0,1", "--convert-to",
                "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir",
                QFile::decodeName(fx.path("out")), QFile::decodeName(fx.path("Katalog.csv"))});
    QVERIFY2(calc.waitForFinished(360000), "the office did not end");
    QFile converted(QFile::decodeName(fx.path("out/Katalog.csv")));
    // When no converted file appears, the office's error output becomes the failure message.
    QVERIFY2(converted.open(QIODevice::ReadOnly), calc.readAllStandardError().constData());

    QProcess python;
    // An independent parser reads the converted file, so the check does not rest on how this
    // program splits CSV.
    python.start(QStringLiteral("python3"),
                 {"-c", "import csv, json, sys; "
                        "print(json.dumps(list(csv.reader(sys.stdin))))"});
    python.write(converted.readAll());
    // Without end of input, python3 would wait until the timeout.
    python.closeWriteChannel();
    QVERIFY(python.waitForFinished(60000));
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // A byte order mark would show up inside "Ordner", and files in the tree's top folder show
    // ".".
    QCOMPARE(rows, (QJsonArray{QJsonArray{"Ordner", "Name", "Größe (Bytes)"},
                               QJsonArray{".", "a.mp3", "3"},
                               QJsonArray{"Ä b", "Grüße; \"x\", 1.txt", "6"}}));
}

QTEST_GUILESS_MAIN(TestOfficeCsv)
#include "tst_officecsv.moc"
