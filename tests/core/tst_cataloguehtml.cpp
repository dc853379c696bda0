/*
 * Checks the HTML catalogue writer by feeding it calls in walk order into a ByteSink, then handing
 * the bytes to a Python script that parses them with the standard HTML parser and prints what it
 * found as JSON. The calls always run begin, enterFolder for the start at depth 0, nested
 * enterFolder and leaveFolder pairs with rising depth, file rows in between, and end with the
 * grand totals and how the walk stopped. The parsed page is compared against expected objects:
 * parse errors, anything loaded from outside, the header's texts, and the folder tree with names,
 * titles, open flags, file rows and totals. One test looks at the raw bytes instead, to show
 * output appears after every call.
 */
#include "listing/Catalogue.h"
#include "support/CatalogueFeed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace talvex;

// Lets CatalogueTotals serve as a column type in the data tables of folderTotals.
Q_DECLARE_METATYPE(talvex::CatalogueTotals)

namespace {

// What Python's HTML parser reads in a page (tests/core/read_catalogue_html.py).
QJsonObject readBack(const QByteArray &html)
{
    // The temporary folder and the page in it are removed when this function returns, after Python
    // has finished reading it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("katalog.html"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size())
        return {};
    file.close();
    QProcess python;
    // Isolated and without site packages: only the standard library is needed.
    python.start(QStringLiteral("python3"),
                 {"-I", "-S", QStringLiteral(TALVEX_READ_CATALOGUE_HTML), path});
    // waitForFinished(-1) waits with no time limit; a failed start or a nonzero exit is logged
    // with the script's stderr and yields an empty object.
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
        qWarning() << "python3:" << python.errorString() << python.readAllStandardError();
        return {};
    }
    // Output that is not valid JSON gives a null document, whose object() is empty.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// QJsonObject keeps its keys sorted, so two equal trees give the same compact text, and a failing
// QCOMPARE prints both whole trees as strings.
QString compact(const QJsonValue &value)
{
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// Builds an expected folder in the shape the script reports; folders defaults to an empty array
// for a folder without subfolders.
QJsonObject folder(const QString &name, const QString &title, bool open, const QJsonArray &files,
                   const QString &totals, const QJsonArray &folders = {})
{
    return {{"name", name},   {"title", title},   {"open", open},
            {"files", files}, {"totals", totals}, {"folders", folders}};
}

// One folder holding one file: the page a cell's test reads.
QByteArray oneFile(const FileEntry &entry, quint32 columns = ColumnSize | ColumnDate)
{
    // The root holds just this file: its own and overall totals are 0 folders, 1 file, entry.size
    // bytes, and the grand total counts the root as 1 folder.
    CatalogueOptions options;
    options.format = CatalogueFormat::Html;
    options.columns = columns;
    ByteSink sink;
    auto writer = makeHtmlCatalogue(options, sink);
    // begin takes the start folder as raw bytes, as display text, and the time shown as the
    // catalogue's date.
    writer->begin({"/x", QStringLiteral("/x"), localTime(2026, 1, 2, 3, 4)});
    writer->enterFolder(folderEvent("", QStringLiteral("/x"), QStringLiteral("/x"), 0));
    writer->file(entry.event());
    writer->leaveFolder({0, 1, entry.size}, {0, 1, entry.size});
    writer->end({1, 1, entry.size}, Stop::None);
    return sink.bytes;
}

// The root's first file row, one string per cell; a missing row gives an empty array.
QJsonArray firstRow(const QJsonObject &page)
{
    return page["root"]["files"][0].toArray();
}

} // namespace

class TestCatalogueHtml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsBackAsTheTree();
    void namesAreText_data();
    void namesAreText();
    void sizesAndDates_data();
    void sizesAndDates();
    void columns_data();
    void columns();
    void folderTotals_data();
    void folderTotals();
    void stoppedCatalogueIsWholeAndSaysSo_data();
    void stoppedCatalogueIsWholeAndSaysSo();
    void writesEachEntryAsItArrives();
};

void TestCatalogueHtml::initTestCase()
{
    // Stops the whole test early with a clear message rather than failing every page read.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty(),
             "python3 is missing (scripts/debian-packages-tests.txt)");
}

// Umlauts, blanks, a name that is not UTF-8 and empty folders, read back by a
// real HTML parser: every folder in its place with its files and totals, the
// header's texts, and nothing loaded from outside the page.
void TestCatalogueHtml::readsBackAsTheTree()
{
    CatalogueOptions options;
    options.format = CatalogueFormat::Html;
    ByteSink sink;
    auto writer = makeHtmlCatalogue(options, sink);
    // The ampersand and the umlaut in the start path test escaping in title, h1 and the root's
    // summary.
    const QString start = QStringLiteral("/home/jürgen/Fotos & Lieder");
    writer->begin({start.toUtf8(), start, localTime(2026, 3, 14, 9, 5, 7)});
    writer->enterFolder(folderEvent("", start, start, 0));
    writer->file(FileEntry{"Kölner Dom.jpg", 1234567, localTime(2025, 7, 1, 18, 30)}.event());
    // The lone byte F6 is not valid UTF-8: the expected row shows it as U+FFFD in the cell and as
    // an escaped \xF6 in the cell's title.
    writer->file(FileEntry{"K\xf6ln.txt", 1, QDateTime()}.event());
    writer->enterFolder(folderEvent("Übung 1", "Übung 1", "Übung 1", 1));
    writer->file(FileEntry{"notiz  2.txt", 1023, localTime(2024, 12, 31, 23, 59)}.event());
    writer->enterFolder(folderEvent("Übung 1/leer", "Übung 1/leer", "leer", 2));
    // Empty totals make the folder's totals text read "leer".
    writer->leaveFolder({}, {});
    writer->leaveFolder({0, 1, 1023}, {1, 1, 1023});
    writer->enterFolder(folderEvent("Straße", "Straße", "Straße", 1));
    writer->leaveFolder({}, {});
    // Own files are 1,234,567 + 1 = 1,234,568 bytes; adding notiz's 1,023 gives 1,235,591 over
    // three subfolders (Übung 1, leer, Straße); end then counts the root too, making 4 folders.
    writer->leaveFolder({0, 2, 1234568}, {3, 3, 1235591});
    writer->end({4, 3, 1235591}, Stop::None);

    const QJsonObject page = readBack(sink.bytes);
    QCOMPARE(page["errors"].toArray(), QJsonArray());
    QCOMPARE(page["external"].toArray(), QJsonArray());
    QCOMPARE(page["doctype"].toString(), QStringLiteral("DOCTYPE html"));
    QCOMPARE(page["lang"].toString(), QStringLiteral("de"));
    const QJsonObject texts = page["texts"].toObject();
    QCOMPARE(texts["title"].toString(), "Katalog: " + start);
    QCOMPARE(texts["h1"].toString(), "Katalog: " + start);
    // The seconds given to begin appear here, unlike in the file dates.
    QCOMPARE(texts["meta"].toString(), QStringLiteral("Stand: 14.03.2026, 09:05:07 Uhr"));
    QCOMPARE(texts["search"].toString(), QStringLiteral("Suchen"));
    // 1,235,591 bytes / 1,048,576 ≈ 1.18, written with a German decimal comma as 1,2 MB.
    QCOMPARE(texts["total"].toString(), QStringLiteral("Gesamt: 4 Ordner, 3 Dateien, 1,2 MB"));
    QVERIFY(!texts.contains("stopped"));

    const QString badName = QStringLiteral("K") + QChar(0xfffd) + QStringLiteral("ln.txt");
    // Only the root is open; cells read as shown text, a bar, then the hover title, so a size cell
    // pairs the rounded size with the exact count and a file without a date has an empty cell.
    const QJsonObject expected =
        folder(start, start, true,
               {QJsonArray{"Kölner Dom.jpg", "1,2 MB|1.234.567 Bytes", "01.07.2025 18:30"},
                QJsonArray{badName + "|Name nicht in UTF-8: K\\xF6ln.txt", "1 Byte|1 Byte", ""}},
               "2 Dateien, 1,2 MB · mit Unterordnern: 3 Ordner, 3 Dateien, 1,2 MB",
               {folder("Übung 1", "Übung 1", false,
                       QJsonArray{QJsonArray{"notiz  2.txt", "1.023 Bytes|1.023 Bytes",
                                             "31.12.2024 23:59"}},
                       "1 Datei, 1.023 Bytes · mit Unterordnern: 1 Ordner, 1 Datei, 1.023 Bytes",
                       {folder("leer", "Übung 1/leer", false, {}, "leer")}),
                folder("Straße", "Straße", false, {}, "leer")});
    QCOMPARE(compact(page["root"]), compact(expected));
}

// Markup in a name stays text wherever the name appears.
void TestCatalogueHtml::namesAreText_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("tags") << QStringLiteral("<b>fett</b><script>alert(1)</script>");
    QTest::newRow("entities") << QStringLiteral("&amp; &lt; &#39;");
    QTest::newRow("quotes") << QStringLiteral("\"Zitat\" 'einfach' x=\"y\"");
    QTest::newRow("closing the cell") << QStringLiteral("</td></tr></table></details>");
}

void TestCatalogueHtml::namesAreText()
{
    QFETCH(QString, name);
    CatalogueOptions options;
    options.format = CatalogueFormat::Html;
    ByteSink sink;
    auto writer = makeHtmlCatalogue(options, sink);
    // The same name is used as start path, root folder, file and subfolder, so each place that
    // prints a name is covered.
    writer->begin({name.toUtf8(), name, localTime(2026, 1, 1, 0, 0)});
    writer->enterFolder(folderEvent("", name, name, 0));
    writer->file(FileEntry{name.toUtf8(), 5, QDateTime()}.event());
    writer->enterFolder(folderEvent(name.toUtf8(), name, name, 1));
    writer->leaveFolder({}, {});
    writer->leaveFolder({0, 1, 5}, {1, 1, 5});
    writer->end({2, 1, 5}, Stop::None);

    const QJsonObject page = readBack(sink.bytes);
    QCOMPARE(page["errors"].toArray(), QJsonArray());
    QCOMPARE(page["texts"]["title"].toString(), "Katalog: " + name);
    const QJsonObject root = page["root"].toObject();
    QCOMPARE(root["name"].toString(), name);
    QCOMPARE(root["title"].toString(), name);
    QCOMPARE(root["files"].toArray(), (QJsonArray{QJsonArray{name, "5 Bytes|5 Bytes", ""}}));
    QCOMPARE(root["folders"][0]["name"].toString(), name);
    QCOMPARE(root["folders"].toArray().size(), 1);
}

// Sizes for people with the exact bytes on hover; the date in local time.
void TestCatalogueHtml::sizesAndDates_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QDateTime>("modified");
    QTest::addColumn<QString>("sizeCell");
    QTest::addColumn<QString>("dateCell");
    const QDateTime date = localTime(2026, 2, 3, 4, 5, 59);
    // The seconds 59 are dropped, not rounded: 04:05:59 shows as 04:05.
    QTest::newRow("empty") << qint64(0) << date << "0 Bytes|0 Bytes"
                           << "03.02.2026 04:05";
    QTest::newRow("under a kilobyte") << qint64(1023) << date << "1.023 Bytes|1.023 Bytes"
                                      << "03.02.2026 04:05";
    QTest::newRow("a kilobyte") << qint64(1024) << date << "1,0 KB|1.024 Bytes"
                                << "03.02.2026 04:05";
    // 1,048,575 bytes are 1023.999 KB, which would round to 1024,0 KB; the writer moves up to MB
    // and shows 1,0 MB.
    QTest::newRow("rounds up to the next unit")
        << qint64(1048575) << date << "1,0 MB|1.048.575 Bytes"
        << "03.02.2026 04:05";
    // 5 × 1024³ bytes, so exactly 5,0 GB with binary units.
    QTest::newRow("gigabytes") << qint64(5'368'709'120) << date << "5,0 GB|5.368.709.120 Bytes"
                               << "03.02.2026 04:05";
    // A size of -1 means unknown: "?" in the cell and a note in its title.
    QTest::newRow("size unknown") << qint64(-1) << date << "?|Größe unbekannt"
                                  << "03.02.2026 04:05";
    // 2,560 / 1,024 = 2.5, shown as 2,5 KB; a null QDateTime leaves the date cell empty.
    QTest::newRow("date unknown") << qint64(2560) << QDateTime() << "2,5 KB|2.560 Bytes"
                                  << "";
    QTest::newRow("another offset")
        << qint64(1) << QDateTime(QDate(2026, 7, 8), QTime(22, 15), Qt::OffsetFromUTC, 7200)
        << "1 Byte|1 Byte"
        << "08.07.2026 22:15";
}

void TestCatalogueHtml::sizesAndDates()
{
    QFETCH(qint64, size);
    QFETCH(QDateTime, modified);
    QFETCH(QString, sizeCell);
    QFETCH(QString, dateCell);
    const QJsonObject page = readBack(oneFile({"a.txt", size, modified}));
    QCOMPARE(firstRow(page), (QJsonArray{"a.txt", sizeCell, dateCell}));
}

void TestCatalogueHtml::columns_data()
{
    QTest::addColumn<quint32>("columns");
    QTest::addColumn<QJsonArray>("row");
    // The columns mask 0 leaves only the name cell in a row.
    QTest::newRow("name only") << quint32(0) << QJsonArray{"a.txt"};
    QTest::newRow("size") << quint32(ColumnSize) << QJsonArray{"a.txt", "2 Bytes|2 Bytes"};
    QTest::newRow("date") << quint32(ColumnDate) << QJsonArray{"a.txt", "09.10.2026 11:12"};
    QTest::newRow("both") << quint32(ColumnSize | ColumnDate)
                          << QJsonArray{"a.txt", "2 Bytes|2 Bytes", "09.10.2026 11:12"};
}

void TestCatalogueHtml::columns()
{
    QFETCH(quint32, columns);
    QFETCH(QJsonArray, row);
    const QByteArray html = oneFile({"a.txt", 2, localTime(2026, 10, 9, 11, 12)}, columns);
    QCOMPARE(firstRow(readBack(html)), row);
    // The size's cells are right-aligned by their place in the row.
    QCOMPARE(html.contains("td:nth-child(2){width:6.5em;text-align:right"),
             bool(columns & ColumnSize));
}

// A folder's own files, and with its subfolders when it has any.
void TestCatalogueHtml::folderTotals_data()
{
    // A totals value reads as folders, files, bytes, as the expected texts show: {1, 1, 3} is 1
    // Ordner, 1 Datei, 3 Bytes.
    QTest::addColumn<CatalogueTotals>("own");
    QTest::addColumn<CatalogueTotals>("all");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << CatalogueTotals{} << CatalogueTotals{} << "leer";
    QTest::newRow("files only") << CatalogueTotals{0, 2, 2048} << CatalogueTotals{0, 2, 2048}
                                << "2 Dateien, 2,0 KB";
    // With no own files, the own part is left out and only the subfolder part remains.
    QTest::newRow("subfolders only") << CatalogueTotals{} << CatalogueTotals{1, 1, 3}
                                     << "mit Unterordnern: 1 Ordner, 1 Datei, 3 Bytes";
    QTest::newRow("empty subfolders") << CatalogueTotals{} << CatalogueTotals{2, 0, 0}
                                      << "mit Unterordnern: 2 Ordner, 0 Dateien, 0 Bytes";
    // 5,000,000,000 / 1024³ ≈ 4.66, shown as 4,7 GB; 4000 files get a dot as thousands separator.
    QTest::newRow("both") << CatalogueTotals{0, 1, 1} << CatalogueTotals{3, 4000, 5'000'000'000}
                          << "1 Datei, 1 Byte · mit Unterordnern: 3 Ordner, 4.000 Dateien, 4,7 GB";
}

void TestCatalogueHtml::folderTotals()
{
    QFETCH(CatalogueTotals, own);
    QFETCH(CatalogueTotals, all);
    QFETCH(QString, text);
    CatalogueOptions options;
    options.format = CatalogueFormat::Html;
    ByteSink sink;
    auto writer = makeHtmlCatalogue(options, sink);
    writer->begin({"/t", QStringLiteral("/t"), localTime(2026, 1, 1, 0, 0)});
    writer->enterFolder(folderEvent("", QStringLiteral("/t"), QStringLiteral("/t"), 0));
    writer->leaveFolder(own, all);
    writer->end(all, Stop::None);
    const QJsonObject page = readBack(sink.bytes);
    QCOMPARE(page["root"]["totals"].toString(), text);
}

// A stop leaves folders the walk never left: the page still closes each of
// them and says who stopped it.
void TestCatalogueHtml::stoppedCatalogueIsWholeAndSaysSo_data()
{
    QTest::addColumn<Stop>("stop");
    QTest::addColumn<QString>("notice");
    QTest::newRow("user") << Stop::ByUser
                          << QStringLiteral("Unvollständig: Benutzer hat Vorgang abgebrochen.");
    QTest::newRow("watchdog") << Stop::ByWatchdog
                              << "Unvollständig: Programmkontrolle hat Vorgang abgebrochen.";
    QTest::newRow("not stopped") << Stop::None << QString();
}

void TestCatalogueHtml::stoppedCatalogueIsWholeAndSaysSo()
{
    QFETCH(Stop, stop);
    QFETCH(QString, notice);
    CatalogueOptions options;
    options.format = CatalogueFormat::Html;
    ByteSink sink;
    auto writer = makeHtmlCatalogue(options, sink);
    writer->begin({"/s", QStringLiteral("/s"), localTime(2026, 1, 1, 0, 0)});
    writer->enterFolder(folderEvent("", QStringLiteral("/s"), QStringLiteral("/s"), 0));
    // Neither A nor the root is left before end, so end has to close both for the page to parse
    // without errors.
    writer->enterFolder(folderEvent("A", "A", "A", 1));
    writer->file(FileEntry{"a", 3, QDateTime()}.event());
    writer->end({2, 1, 3}, stop);

    const QJsonObject page = readBack(sink.bytes);
    QCOMPARE(page["errors"].toArray(), QJsonArray());
    // Without a stop the script reports no stopped text, which reads back as an empty string.
    QCOMPARE(page["texts"]["stopped"].toString(), notice);
    QCOMPARE(page["texts"]["total"].toString(),
             QStringLiteral("Gesamt: 2 Ordner, 1 Datei, 3 Bytes"));
    QCOMPARE(page["root"]["folders"][0]["files"].toArray(),
             (QJsonArray{QJsonArray{"a", "3 Bytes|3 Bytes", ""}}));
}

// Nothing waits for a folder's end: each call's entry is out before the next call.
void TestCatalogueHtml::writesEachEntryAsItArrives()
{
    CatalogueOptions options;
    options.format = CatalogueFormat::Html;
    ByteSink sink;
    auto writer = makeHtmlCatalogue(options, sink);
    writer->begin({"/w", QStringLiteral("/w"), localTime(2026, 1, 1, 0, 0)});
    // begin already writes the page up to the tree's container.
    QVERIFY(sink.bytes.contains("<main id=\"tree\">"));
    writer->enterFolder(folderEvent("", QStringLiteral("/w"), QStringLiteral("/w"), 0));
    // Entering the root writes its summary at once, with the path as both name and title.
    QVERIFY(sink.bytes.endsWith("<span class=\"n\" title=\"/w\">/w</span></summary>\n"));
    writer->enterFolder(folderEvent("Ä", "Ä", "Ä", 1));
    for (int i = 0; i < 3; ++i) {
        // The ampersand checks escaping in streamed rows; sizes 0, 1 and 2 check that only 1 takes
        // the singular "Byte".
        const QByteArray name = "f" + QByteArray::number(i) + "&";
        writer->file(FileEntry{name, i, QDateTime()}.event());
        // Below 1,024 bytes the shown size and the exact title are the same text; the date cell is
        // empty for a null time.
        QVERIFY2(sink.bytes.endsWith("<tr><td>f" + QByteArray::number(i) +
                                     "&amp;</td><td title=\"" + QByteArray::number(i) + " Byte" +
                                     (i == 1 ? "" : "s") + "\">" + QByteArray::number(i) + " Byte" +
                                     (i == 1 ? "" : "s") + "</td><td></td></tr>"),
                 sink.bytes.right(120).constData());
    }
    writer->leaveFolder({0, 3, 3}, {0, 3, 3});
    // Leaving a folder writes its closing details tag right away.
    QVERIFY(sink.bytes.endsWith("</details>\n"));
}

QTEST_GUILESS_MAIN(TestCatalogueHtml)
#include "tst_cataloguehtml.moc"
