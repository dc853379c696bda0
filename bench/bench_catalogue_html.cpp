// The HTML catalogue of 100 000 files: how long writing it takes and whether
// its memory stays flat, then, in a real headless Chromium, the time from
// navigation until the page is set up for searching, and the time from a
// search's input until the page has painted its answer. Medians of `rounds`
// fresh tabs. Usage: bench_catalogue_html [rounds]

#include "BenchTree.h"
#include "listing/Catalogue.h"
#include "support/CatalogueFeed.h"
#include "support/HeadlessChromium.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <map>

using namespace talvex;

namespace {

// From the input event to the first frame painted after the page applied the search.
const char kSearch[] = R"js((async query => {
  const html = document.documentElement, box = document.getElementById("q");
  const started = performance.now();
  box.value = query;
  box.dispatchEvent(new Event("input"));
  await new Promise(done => {
    if (html.dataset.search === query) { done(); return; }
    new MutationObserver((_, o) => { if (html.dataset.search === query) { o.disconnect(); done(); } })
      .observe(html, {attributes: true});
  });
  await new Promise(done => requestAnimationFrame(() => setTimeout(done, 0)));
  return performance.now() - started;
}))js";

// Resolves once <html> carries the data attribute `name`.
QString waitFor(const char *name)
{
    return QStringLiteral(R"js(new Promise(done => {
  const html = document.documentElement;
  if (html.dataset.%1) { done(true); return; }
  new MutationObserver((_, o) => { if (html.dataset.%1) { o.disconnect(); done(true); } })
    .observe(html, {attributes: true});
}))js")
        .arg(QLatin1String(name));
}

// Writes the synthetic tree's catalogue to `path`; false when the file could not be written.
bool writeCatalogue(const QString &path, int filesPerFolder, double &ms)
{
    CatalogueOptions options;
    options.format = CatalogueFormat::Html;
    FileSink sink(path);
    auto writer = makeHtmlCatalogue(options, sink);
    QElapsedTimer timer;
    timer.start();
    const CatalogueTotals total = feedSyntheticTree(*writer, 10, filesPerFolder);
    ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("catalogue of %lld files in %lld folders: %.1f MB written in %.0f ms, peak memory "
                "%.0f MB\n",
                total.files, total.folders, QFileInfo(path).size() / 1e6, ms,
                bench::peakMegabytes());
    return sink.ok();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("katalog.html"));
    const QString big = dir.filePath(QStringLiteral("gross.html"));
    double ms = 0;
    // The million only shows that memory does not grow with the tree.
    if (!writeCatalogue(page, 100, ms) || !writeCatalogue(big, 1000, ms)) {
        std::printf("could not write the catalogue\n");
        return 1;
    }
    QFile::remove(big);

    HeadlessChromium browser;
    const QString error = browser.start();
    if (!error.isEmpty()) {
        std::printf("no headless Chromium, no browser figures: %s\n", qPrintable(error));
        return 0;
    }
    const std::vector<QString> queries{QStringLiteral("rechnung 004200"), QStringLiteral("foto"),
                                       QStringLiteral("e"), QString()};
    std::vector<double> loadMs;
    std::vector<double> indexedMs;
    std::map<QString, std::vector<double>> searchMs;
    for (int round = 0; round < rounds; ++round) {
        const QString tab = browser.openPage(QUrl::fromLocalFile(page).toString());
        if (tab.isEmpty() || browser.evaluate(tab, waitFor("ready")) != QJsonValue(true) ||
            browser.evaluate(tab, waitFor("indexed")) != QJsonValue(true)) {
            std::printf("the page did not load: %s\n", qPrintable(browser.error()));
            return 1;
        }
        loadMs.push_back(
            browser
                .evaluate(tab,
                          "performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd")
                .toDouble());
        indexedMs.push_back(
            browser.evaluate(tab, "performance.getEntriesByName('talvex-indexed')[0].startTime")
                .toDouble());
        for (const QString &query : queries) {
            const QJsonValue took = browser.evaluate(
                tab, QStringLiteral("%1(%2)").arg(kSearch, QJsonDocument(QJsonArray{query})
                                                               .toJson(QJsonDocument::Compact)
                                                               .mid(1)
                                                               .chopped(1)));
            if (!took.isDouble()) {
                std::printf("the search did not answer: %s\n", qPrintable(browser.error()));
                return 1;
            }
            searchMs[query].push_back(took.toDouble());
        }
        browser.closePage(tab);
    }
    double load[1] = {0};
    if (::getloadavg(load, 1) == 1)
        std::printf("load average %.1f (other work slows every figure)\n", load[0]);
    std::printf("HTML 100k: load to interactive median %7.1f ms (of %d; goal about 1 s)\n",
                bench::median(loadMs), rounds);
    std::printf("HTML 100k: load to files indexed (in slices after that) median %7.1f ms\n",
                bench::median(indexedMs));
    const std::map<QString, const char *> what{{queries[0], "one hit"},
                                               {queries[1], "12 500 hits"},
                                               {queries[2], "every file"},
                                               {queries[3], "cleared"}};
    for (const QString &query : queries)
        std::printf("HTML 100k: search \"%s\" (%s) to painted, median %7.1f ms (goal about 1 s)\n",
                    qPrintable(query), what.at(query), bench::median(searchMs[query]));
    return 0;
}
