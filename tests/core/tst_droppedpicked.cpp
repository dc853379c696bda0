/*
 * Tests how dropped and picked files become paths and display lines. DropData reads the file URLs
 * of a QMimeData and keeps each local path as raw bytes, in drop order. droppedItemLine turns such
 * a path into a line showing either the last name or the whole path, and droppedAsName picks
 * between the two from the mouse position against the window's middle line. pickedFileLines turns
 * picked paths into lines, either one per file or all on one line.
 */
#include "listing/DroppedFiles.h"
#include "listing/PickedFiles.h"
#include "platform/DropData.h"

#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace {

// A file URL as a file manager writes it: every byte of the path, percent-encoded where needed.
QUrl fileUrl(const QByteArray &path)
{
    // Percent-encodes every byte except "/", so spaces, "%" and bytes that are not UTF-8 travel
    // inside the URL and must come back from DropData unchanged.
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
}

// Reads the paths back by index, which keeps the drop order for the comparison.
QByteArrayList pathsOf(const talvex::DropData &drop)
{
    QByteArrayList paths;
    for (int i = 0; i < drop.count(); ++i)
        paths.append(drop.path(i));
    return paths;
}

} // namespace

class TestDroppedPicked : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dropDataKeepsPathsWholeAndInOrder();
    void dropDataTakesOnlyLocalFiles();
    void dropDataRelease();
    void droppedItemLine_data();
    void droppedItemLine();
    void nameOrPathByMiddleLine_data();
    void nameOrPathByMiddleLine();
    void pickedFileLines_data();
    void pickedFileLines();
};

void TestDroppedPicked::dropDataKeepsPathsWholeAndInOrder()
{
    // 5 + 200 + 1 + 94 = 300 bytes, with a 200-byte name inside, as the next line checks.
    const QByteArray longPath = "/tmp/" + QByteArray(200, 'a') + '/' + QByteArray(94, 'b');
    QCOMPARE(longPath.size(), 300);
    // The list is not sorted, so the comparison also shows that DropData keeps the order of the
    // URLs.
    const QByteArrayList paths = {
        "/home/anna/c.txt",
        "/home/anna/a b.txt",
        "/home/anna/K\xf6ln", // Latin-1, not UTF-8
        "/home/anna/M\xc3\xbcnchen 100%.mp3",
        longPath,
    };
    QMimeData mime;
    QList<QUrl> urls;
    for (const QByteArray &path : paths)
        urls.append(fileUrl(path));
    mime.setUrls(urls);

    const talvex::DropData drop(&mime);
    QCOMPARE(pathsOf(drop), paths);
}

void TestDroppedPicked::dropDataTakesOnlyLocalFiles()
{
    QMimeData mime;
    // Only the local URLs survive: the https URL and the one naming another host are dropped,
    // while "localhost" counts as local and gives "/tmp/drei".
    mime.setUrls({QUrl(QStringLiteral("https://example.org/x.txt")), fileUrl("/tmp/eins"),
                  QUrl(QStringLiteral("file://fremder-rechner/tmp/zwei")),
                  QUrl(QStringLiteral("file://localhost/tmp/drei"))});
    QCOMPARE(pathsOf(talvex::DropData(&mime)), (QByteArrayList{"/tmp/eins", "/tmp/drei"}));

    QMimeData textOnly;
    // Plain text that only looks like a path yields no entry, and a null QMimeData yields none
    // either.
    textOnly.setText(QStringLiteral("/tmp/eins"));
    QCOMPARE(talvex::DropData(&textOnly).count(), 0);
    QCOMPARE(talvex::DropData(nullptr).count(), 0);
}

void TestDroppedPicked::dropDataRelease()
{
    QMimeData mime;
    mime.setUrls({fileUrl("/tmp/eins")});
    talvex::DropData drop(&mime);
    QCOMPARE(drop.count(), 1);
    // release empties the drop, so count falls to 0.
    drop.release();
    QCOMPARE(drop.count(), 0);
}

void TestDroppedPicked::droppedItemLine_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fullPath");
    // true asks for the name and false for the full path, and both get the same replacements in
    // every row.
    QTest::newRow("file") << QByteArray("/home/anna/Lied.mp3") << "Lied.mp3"
                          << "/home/anna/Lied.mp3";
    QTest::newRow("backslash and colon are part of the name")
        << QByteArray("/srv/a\\b:c") << "a\\b:c"
        << "/srv/a\\b:c";
    // Characters that would break or reorder a line show as "?" in the name and in the path alike.
    QTest::newRow("newline shows as ?") << QByteArray("/tmp/zwei\nzeilen") << "zwei?zeilen"
                                        << "/tmp/zwei?zeilen";
    QTest::newRow("line and paragraph separators show as ?") << QByteArray("/tmp/a\xe2\x80\xa8"
                                                                           "b\xe2\x80\xa9"
                                                                           "c")
                                                             << "a?b?c"
                                                             << "/tmp/a?b?c";
    QTest::newRow("frame marks U+FDD0 and U+FDD1 show as ?") << QByteArray("/tmp/a\xef\xb7\x90"
                                                                           "b\xef\xb7\x91"
                                                                           "c")
                                                             << "a?b?c"
                                                             << "/tmp/a?b?c";
    // A byte that is not UTF-8 becomes U+FFFD rather than "?".
    QTest::newRow("not UTF-8") << QByteArray("/tmp/K\xf6ln") << QString::fromUtf8("K\uFFFDln")
                               << QString::fromUtf8("/tmp/K\uFFFDln");
    // EF BB BF opening a name: the character U+FEFF, not a byte order mark to drop.
    QTest::newRow("U+FEFF opening the name")
        << QByteArray("/tmp/\xef\xbb\xbfLied") << QChar(0xfeff) + QStringLiteral("Lied")
        << QStringLiteral("/tmp/") + QChar(0xfeff) + "Lied";
    // A name made only of U+FEFF still yields that one character, not an empty name.
    QTest::newRow("U+FEFF alone") << QByteArray("/tmp/\xef\xbb\xbf") << QString(QChar(0xfeff))
                                  << QStringLiteral("/tmp/") + QChar(0xfeff);
}

void TestDroppedPicked::droppedItemLine()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, name);
    QFETCH(QString, fullPath);
    QCOMPARE(talvex::droppedItemLine(path, true), name);
    QCOMPARE(talvex::droppedItemLine(path, false), fullPath);
}

void TestDroppedPicked::nameOrPathByMiddleLine_data()
{
    QTest::addColumn<int>("mouseY");
    QTest::addColumn<bool>("asName");
    // The text window's design height 313 puts the middle line at 156.
    QTest::newRow("never moved") << 0 << true;
    QTest::newRow("just above the middle") << 155 << true;
    QTest::newRow("on the middle") << 156 << false;
    QTest::newRow("lower half") << 300 << false;
    QTest::newRow("above the window") << -5 << true;
}

void TestDroppedPicked::nameOrPathByMiddleLine()
{
    QFETCH(int, mouseY);
    QFETCH(bool, asName);
    // The middle line of height 313 is 313 / 2 = 156 in integer division. Rows above it, down to
    // 155, ask for the name; rows at 156 or below ask for the path. The 0 of a mouse that never
    // moved, and -5, both count as above.
    QCOMPARE(talvex::droppedAsName(mouseY, 313), asName);
}

void TestDroppedPicked::pickedFileLines_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("perLine");
    QTest::addColumn<QStringList>("lines");
    const QStringList two = {"/home/anna/a.txt", "/home/anna/b.txt"};
    // Every result opens with an empty line. On one line, each name is followed by " ; ", the last
    // one too.
    QTest::newRow("per line") << two << true << QStringList{"", "a.txt", "b.txt"};
    QTest::newRow("one line") << two << false << QStringList{"", "a.txt ; b.txt ; "};
    QTest::newRow("one file, one line")
        << QStringList{"/x/Lied.mp3"} << false << QStringList{"", "Lied.mp3 ; "};
    // A tab in a picked name shows as "?".
    QTest::newRow("control character") << QStringList{"/x/a\tb"} << true << QStringList{"", "a?b"};
}

void TestDroppedPicked::pickedFileLines()
{
    QFETCH(QStringList, paths);
    QFETCH(bool, perLine);
    QFETCH(QStringList, lines);
    QCOMPARE(talvex::pickedFileLines(paths, perLine), lines);
}

QTEST_GUILESS_MAIN(TestDroppedPicked)
#include "tst_droppedpicked.moc"
