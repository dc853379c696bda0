/*
 * Writes two HTML catalogues into a temporary folder, one complete and one stopped by the user,
 * then opens each in headless Chromium and checks, by JavaScript evaluated in the page, what a
 * user would see: the folding, the totals, the search as typed, the folding given back, printing,
 * contrast and the stop notice. initTestCase has to run first, as it writes the pages and starts
 * the browser, and it skips every test when no Chromium is found. Each test opens a fresh tab
 * through open(), drives it with eval(), type() and Chromium protocol calls, reads state(), and
 * closes the tab again.
 */
#include "listing/Catalogue.h"
#include "support/CatalogueFeed.h"
#include "support/HeadlessChromium.h"

#include <QTest>
#include <QUrl>

using namespace talvex;

namespace {

// The page's state as a user sees it: the folders and files on screen (not
// in a closed folder, not filtered out), the open folders, the search's answer.
const char kState[] = R"js((() => {
  const shown = e => e.checkVisibility();
  const name = d => d.querySelector("summary .n").textContent;
  const folders = [...document.querySelectorAll("details")];
  return {
    folders: folders.filter(shown).map(name),
    open: folders.filter(d => d.open && shown(d)).map(name),
    files: [...document.querySelectorAll("#tree tr")].filter(shown).map(r => r.cells[0].textContent),
    hits: document.getElementById("hits").textContent
  };
})())js";

// Resolves once <html> carries `attribute` with `value`.
QString waitFor(const QString &attribute, const QString &valueExpression)
{
    // The promise checks once at the start and again at every attribute change of <html>.
    // `valueExpression` is JavaScript evaluated at each check, so it can follow the page, as
    // type() does with the search box's current value. A state never reached leaves the promise
    // pending until eval() gives up.
    return QStringLiteral(R"js(new Promise(done => {
  const html = document.documentElement;
  const reached = () => html.dataset.%1 === %2;
  if (reached()) { done(true); return; }
  new MutationObserver((_, o) => { if (reached()) { o.disconnect(); done(true); } })
    .observe(html, {attributes: true});
}))js")
        .arg(attribute, valueExpression);
}

// The files in the order the fixture writes them, which is their row order on the page; the first
// three are the start folder's own. The name written as bytes that are not UTF-8 is expected back
// with U+FFFD in it.
const QStringList kAll{"Kölner Dom.jpg",   QStringLiteral("K") + QChar(0xfffd) + "ln.txt",
                       "liste.txt",        "notiz 2.txt",
                       "KÖLN Bericht.pdf", "bild 1.jpg"};

// Umlauts, blanks, a name that is not UTF-8, empty folders, one folder inside another.
QByteArray fixture(Stop stop)
{
    CatalogueOptions options;
    options.format = CatalogueFormat::Html;
    ByteSink sink;
    auto writer = makeHtmlCatalogue(options, sink);
    const QString start = QStringLiteral("/daten/Fotos & Lieder");
    // The start folder goes in twice, as bytes and as the string shown, together with the time of
    // the listing.
    writer->begin({start.toUtf8(), start, localTime(2026, 3, 14, 9, 5, 7)});
    writer->enterFolder(folderEvent("", start, start, 0));
    writer->file(FileEntry{"Kölner Dom.jpg", 1234567, localTime(2025, 7, 1, 18, 30)}.event());
    writer->file(FileEntry{"K\xf6ln.txt", 1, QDateTime()}.event());
    writer->file(FileEntry{"liste.txt", 10, localTime(2025, 7, 1, 18, 30)}.event());
    writer->enterFolder(folderEvent("Übung 1", "Übung 1", "Übung 1", 1));
    writer->file(FileEntry{"notiz 2.txt", 1023, localTime(2024, 12, 31, 23, 59)}.event());
    writer->file(FileEntry{"KÖLN Bericht.pdf", 4096, localTime(2024, 12, 31, 23, 59)}.event());
    writer->enterFolder(folderEvent("Übung 1/leer", "Übung 1/leer", "leer", 2));
    // Left with empty totals: the page shows such a folder as "leer".
    writer->leaveFolder({}, {});
    writer->enterFolder(
        folderEvent("Übung 1/Köln Urlaub", "Übung 1/Köln Urlaub", "Köln Urlaub", 2));
    writer->file(FileEntry{"bild 1.jpg", 2048, localTime(2023, 5, 6, 7, 8)}.event());
    // The stopped page ends inside "Köln Urlaub": no folder is left, and end() gets the totals and
    // the reason.
    if (stop != Stop::None) {
        writer->end({4, 6, 1241793}, stop);
        return sink.bytes;
    }
    // Each folder is left with its own count of folders, files and bytes, then the same including
    // its subfolders: for "Übung 1", 1023 + 4096 = 5119 bytes of its own and 5119 + 2048 = 7167
    // with "Köln Urlaub", shown as "5,0 KB" and "7,0 KB".
    writer->leaveFolder({0, 1, 2048}, {0, 1, 2048});
    writer->leaveFolder({0, 2, 5119}, {2, 3, 7167});
    writer->enterFolder(folderEvent("Straße", "Straße", "Straße", 1));
    writer->leaveFolder({}, {});
    // The start folder: 1234567 + 1 + 10 = 1234578 bytes of its own, plus 7167 from "Übung 1",
    // gives 1241745.
    writer->leaveFolder({0, 3, 1234578}, {4, 6, 1241745});
    // The header counts five folders where the start folder's line counts four: the start folder
    // itself is the fifth.
    writer->end({5, 6, 1241745}, Stop::None);
    return sink.bytes;
}

} // namespace

class TestCatalogueBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensFoldedWithTotals();
    void searchFiltersAsYouType_data();
    void searchFiltersAsYouType();
    void clearingTheSearchGivesBackTheFolding();
    void printShowsEverything();
    void readableInBothSchemes_data();
    void readableInBothSchemes();
    void stoppedPageSaysSoAtTheTop();

private:
    // A fresh tab on `page`, set up by its script; fails the test otherwise.
    QString open(const QString &page);
    QJsonObject state(const QString &tab);
    void type(const QString &tab, const QString &text);
    QJsonValue eval(const QString &tab, const QString &expression);

    HeadlessChromium m_browser;
    QTemporaryDir m_dir;
};

void TestCatalogueBrowser::initTestCase()
{
    // program() is empty when no Chromium is found.
    if (HeadlessChromium::program().isEmpty())
        QSKIP("chromium is not installed (scripts/debian-packages-tests.txt)");
    QVERIFY(m_dir.isValid());
    for (const auto &[name, stop] :
         {std::pair{"katalog.html", Stop::None}, std::pair{"abgebrochen.html", Stop::ByUser}}) {
        QFile file(m_dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(fixture(stop)) > 0);
    }
    // An empty string means the browser started; otherwise the browser's log goes into the failure
    // message.
    const QString error = m_browser.start();
    QVERIFY2(error.isEmpty(), qPrintable(error + "\n" + m_browser.log()));
}

QString TestCatalogueBrowser::open(const QString &page)
{
    // Either step can fail and gives an empty tab id, which every test checks before going on.
    const QString tab = m_browser.openPage(QUrl::fromLocalFile(m_dir.filePath(page)).toString());
    if (tab.isEmpty())
        return {};
    // The page's script sets data-ready to "1" once it has set the page up.
    if (eval(tab, waitFor("ready", "\"1\"")) != QJsonValue(true))
        return {};
    return tab;
}

QJsonValue TestCatalogueBrowser::eval(const QString &tab, const QString &expression)
{
    // A bound for a page that never reaches the state awaited, far above the
    // milliseconds this small page needs.
    const QJsonValue value = m_browser.evaluate(tab, expression, 30);
    // A failed evaluation is only a warning: the value still comes back, and the comparisons after
    // it show the failure.
    if (!m_browser.error().isEmpty())
        qWarning() << "in the page:" << m_browser.error();
    return value;
}

QJsonObject TestCatalogueBrowser::state(const QString &tab)
{
    return eval(tab, kState).toObject();
}

// As typed on the keyboard, one character after the other, then waits until
// the page shows that search.
void TestCatalogueBrowser::type(const QString &tab, const QString &text)
{
    // Focused first, so that the inserted text goes into the search box.
    eval(tab, "document.getElementById('q').focus()");
    for (const QChar c : text)
        m_browser.call("Input.insertText", {{"text", QString(c)}}, tab);
    // Done when data-search equals the box's value in lower case, that is, when the page has
    // searched for the whole text typed.
    eval(tab, waitFor("search", "document.getElementById('q').value.toLowerCase()"));
}

// Only the start folder open, each folder's totals on its line, the overall
// totals in the header, and nothing fetched beside the page.
void TestCatalogueBrowser::opensFoldedWithTotals()
{
    const QString tab = open("katalog.html");
    QVERIFY2(!tab.isEmpty(), qPrintable(m_browser.error()));
    const QJsonObject shown = state(tab);
    // Only folders outside a closed one count as shown: "leer" and "Köln Urlaub" lie inside the
    // closed "Übung 1".
    QCOMPARE(shown["folders"].toVariant().toStringList(),
             (QStringList{"/daten/Fotos & Lieder", "Übung 1", "Straße"}));
    QCOMPARE(shown["open"].toVariant().toStringList(), QStringList{"/daten/Fotos & Lieder"});
    QCOMPARE(shown["files"].toVariant().toStringList(), kAll.mid(0, 3));
    // One entry per summary in page order: the start folder, "Übung 1", "leer", "Köln Urlaub",
    // "Straße".
    QCOMPARE(eval(tab, R"js([...document.querySelectorAll("summary")].map(s =>
                 s.querySelector(".tot")?.textContent))js")
                 .toVariant()
                 .toStringList(),
             (QStringList{"3 Dateien, 1,2 MB · mit Unterordnern: 4 Ordner, 6 Dateien, 1,2 MB",
                          "2 Dateien, 5,0 KB · mit Unterordnern: 2 Ordner, 3 Dateien, 7,0 KB",
                          "leer", "1 Datei, 2,0 KB", "leer"}));
    QCOMPARE(eval(tab, R"js((() => { const t = document.querySelector("header #total");
                 return t && t.checkVisibility() ? t.textContent : null; })())js")
                 .toString(),
             QStringLiteral("Gesamt: 5 Ordner, 6 Dateien, 1,2 MB"));
    // No resource entries: the page carries its styles and script inside itself.
    QCOMPARE(eval(tab, "performance.getEntriesByType('resource').map(e => e.name)").toArray(),
             QJsonArray());
    m_browser.closePage(tab);
}

void TestCatalogueBrowser::searchFiltersAsYouType_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("open");
    QTest::addColumn<QString>("hits");
    const QString root = QStringLiteral("/daten/Fotos & Lieder");
    // "kÖ" finds "Kölner Dom.jpg" and "KÖLN Bericht.pdf" whatever their case, and the folder "Köln
    // Urlaub" besides, which makes three hits; the folders on the way to them are shown and
    // opened.
    QTest::newRow("umlaut, either case")
        << "kÖ" << QStringList{"Kölner Dom.jpg", "KÖLN Bericht.pdf"}
        << QStringList{root, "Übung 1", "Köln Urlaub"} << QStringList{root, "Übung 1"}
        << "3 Treffer";
    // ".txt" in capitals still finds the name that is not UTF-8, alongside the two other text
    // files.
    QTest::newRow("name not UTF-8")
        << "TXT" << QStringList{kAll[1], "liste.txt", "notiz 2.txt"} << QStringList{root, "Übung 1"}
        << QStringList{root, "Übung 1"} << "3 Treffer";
    QTest::newRow("blank inside") << "z 2" << QStringList{"notiz 2.txt"}
                                  << QStringList{root, "Übung 1"} << QStringList{root, "Übung 1"}
                                  << "1 Treffer";
    // A folder found by its name shows, closed, with all it holds.
    QTest::newRow("folder") << "urlaub" << QStringList{}
                            << QStringList{root, "Übung 1", "Köln Urlaub"}
                            << QStringList{root, "Übung 1"} << "1 Treffer";
    // With no hit, only the start folder is left on screen.
    QTest::newRow("nothing") << "zzz" << QStringList{} << QStringList{root} << QStringList{root}
                             << "Nichts gefunden";
}

void TestCatalogueBrowser::searchFiltersAsYouType()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, open);
    QFETCH(QString, hits);
    // `this->` because the fetched `open` list hides the member function.
    const QString tab = this->open("katalog.html");
    QVERIFY2(!tab.isEmpty(), qPrintable(m_browser.error()));
    type(tab, typed);
    const QJsonObject shown = state(tab);
    QCOMPARE(shown["files"].toVariant().toStringList(), files);
    QCOMPARE(shown["folders"].toVariant().toStringList(), folders);
    QCOMPARE(shown["open"].toVariant().toStringList(), open);
    QCOMPARE(shown["hits"].toString(), hits);
    m_browser.closePage(tab);
}

// The folders the user had opened before searching are open again after it,
// and only those: the search opened one and closed another.
void TestCatalogueBrowser::clearingTheSearchGivesBackTheFolding()
{
    const QString tab = open("katalog.html");
    QVERIFY2(!tab.isEmpty(), qPrintable(m_browser.error()));
    eval(tab, "document.querySelectorAll('summary')[4].click()"); // Straße
    type(tab, "Urlaub");
    // "Straße" holds no hit, so it is not on screen and is missing from the open folders during
    // the search.
    QCOMPARE(state(tab)["open"].toVariant().toStringList(),
             (QStringList{"/daten/Fotos & Lieder", "Übung 1"}));
    // Selecting the box and sending the Backspace key down and up empties it the way a user would,
    // so the page sees an ordinary edit.
    eval(tab, "document.getElementById('q').select()");
    for (const char *kind : {"rawKeyDown", "keyUp"})
        m_browser.call("Input.dispatchKeyEvent",
                       {{"type", kind},
                        {"key", "Backspace"},
                        {"code", "Backspace"},
                        {"windowsVirtualKeyCode", 8}},
                       tab);
    // Waits until the page's search is the empty one.
    eval(tab, waitFor("search", "\"\""));
    const QJsonObject shown = state(tab);
    QCOMPARE(shown["open"].toVariant().toStringList(),
             (QStringList{"/daten/Fotos & Lieder", "Straße"}));
    QCOMPARE(shown["folders"].toVariant().toStringList(),
             (QStringList{"/daten/Fotos & Lieder", "Übung 1", "Straße"}));
    QCOMPARE(shown["files"].toVariant().toStringList(), kAll.mid(0, 3));
    // Without a search the hit count is empty.
    QCOMPARE(shown["hits"].toString(), QString());
    m_browser.closePage(tab);
}

// On paper every folder is open, rows a search hid are back, the search box is gone.
void TestCatalogueBrowser::printShowsEverything()
{
    const QString tab = open("katalog.html");
    QVERIFY2(!tab.isEmpty(), qPrintable(m_browser.error()));
    type(tab, "zzz");
    // The print media type is emulated while the search for "zzz" still hides every file.
    m_browser.call("Emulation.setEmulatedMedia", {{"media", "print"}}, tab);
    QVERIFY2(m_browser.error().isEmpty(), qPrintable(m_browser.error()));
    const QJsonObject shown = state(tab);
    // All six files come back, the rows that the search hid included.
    QCOMPARE(shown["files"].toVariant().toStringList(), kAll);
    QCOMPARE(shown["folders"].toArray().size(), 5);
    QCOMPARE(eval(tab, "document.getElementById('q').checkVisibility()"), QJsonValue(false));
    m_browser.closePage(tab);
}

// Text, the muted totals and the stop notice against the background, in the
// browser's light and dark scheme (WCAG contrast, at least 4.5 : 1).
void TestCatalogueBrowser::readableInBothSchemes_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("darkBackground");
    QTest::newRow("light") << "light" << false;
    QTest::newRow("dark") << "dark" << true;
}

void TestCatalogueBrowser::readableInBothSchemes()
{
    QFETCH(QString, scheme);
    QFETCH(bool, darkBackground);
    const QString tab = open("abgebrochen.html");
    QVERIFY2(!tab.isEmpty(), qPrintable(m_browser.error()));
    // Only the colour scheme preference changes; the page has to follow it by itself.
    m_browser.call("Emulation.setEmulatedMedia",
                   {{"features",
                     QJsonArray{QJsonObject{{"name", "prefers-color-scheme"}, {"value", scheme}}}}},
                   tab);
    // lum() is the WCAG relative luminance of a computed rgb() colour, and ratio() is (lighter +
    // 0.05) / (darker + 0.05) against the body's background.
    const QJsonObject colours = eval(tab, R"js((() => {
  const lum = c => {
    const [r, g, b] = c.match(/[\d.]+/g).slice(0, 3).map(v => {
      v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const back = lum(getComputedStyle(document.body).backgroundColor);
  const ratio = e => { const l = lum(getComputedStyle(e).color);
    return (Math.max(l, back) + 0.05) / (Math.min(l, back) + 0.05); };
  return { back, text: ratio(document.querySelector("td")),
           totals: ratio(document.querySelector("summary .tot")),
           stop: ratio(document.getElementById("stopped")) };
})())js")
                                    .toObject();
    // A background luminance below 0.2 is taken as dark, so each row also proves that the scheme
    // took effect.
    QCOMPARE(colours["back"].toDouble() < 0.2, darkBackground);
    for (const char *part : {"text", "totals", "stop"})
        QVERIFY2(colours[part].toDouble() >= 4.5,
                 qPrintable(QStringLiteral("%1: %2").arg(part).arg(colours[part].toDouble())));
    m_browser.closePage(tab);
}

// A stopped catalogue says so where the page begins, and still works.
void TestCatalogueBrowser::stoppedPageSaysSoAtTheTop()
{
    const QString tab = open("abgebrochen.html");
    QVERIFY2(!tab.isEmpty(), qPrintable(m_browser.error()));
    QCOMPARE(eval(tab, R"js((() => { const s = document.querySelector("header #stopped");
                 return s && s.checkVisibility() ? s.textContent : null; })())js")
                 .toString(),
             QStringLiteral("Unvollständig: Benutzer hat Vorgang abgebrochen."));
    // The search still works on the stopped page, over the files it did list.
    type(tab, "bild");
    QCOMPARE(state(tab)["files"].toVariant().toStringList(), QStringList{"bild 1.jpg"});
    m_browser.closePage(tab);
}

// No QApplication is needed, as the pages are drawn in the browser's own process.
QTEST_GUILESS_MAIN(TestCatalogueBrowser)
#include "tst_cataloguebrowser.moc"
