/*
 * Keeps one table row per catalogue format with its name, file suffix and dialog filter. Each
 * lookup scans that table. The summary and stop texts are built here for all writers.
 */
#include "listing/CatalogueTexts.h"

#include "listing/ListingTexts.h"

namespace talvex {

namespace {

struct FormatText
{
    CatalogueFormat format;
    const char *name;
    const char *suffix;
    const char *filter; // UTF-8
};

const FormatText kFormats[] = {
    {CatalogueFormat::Text, "text", "txt", "Textdatei (*.txt)"},
    {CatalogueFormat::Csv, "csv", "csv", "CSV-Tabelle (*.csv)"},
    {CatalogueFormat::Json, "json", "json", "JSON-Datei (*.json)"},
    {CatalogueFormat::Html, "html", "html", "HTML-Seite (*.html)"},
    {CatalogueFormat::Markdown, "markdown", "md", "Markdown-Text (*.md)"},
};

const FormatText &textOf(CatalogueFormat format)
{
    for (const FormatText &text : kFormats) {
        if (text.format == format)
            return text;
    }
    // A value missing from the table gets the first row, the text format, rather than an empty
    // name.
    return kFormats[0];
}

} // namespace

QList<CatalogueFormat> catalogueFormats()
{
    QList<CatalogueFormat> formats;
    for (const FormatText &text : kFormats)
        formats << text.format;
    return formats;
}

std::optional<CatalogueFormat> catalogueFormatFromName(QStringView name)
{
    for (const FormatText &text : kFormats) {
        // Matching is exact and case-sensitive: "markdown" is found, but "md" or "JSON" give
        // nullopt.
        if (name == QLatin1String(text.name))
            return text.format;
    }
    return std::nullopt;
}

QString catalogueFormatName(CatalogueFormat format)
{
    return QString::fromLatin1(textOf(format).name);
}

QString catalogueFileSuffix(CatalogueFormat format)
{
    return QString::fromLatin1(textOf(format).suffix);
}

QString catalogueFileFilter(CatalogueFormat format)
{
    return QString::fromUtf8(textOf(format).filter);
}

QString catalogueSummaryText(const CatalogueTotals &totals)
{
    // For example, totals of 3 folders, 10 files and 2048 bytes give "3 Ordner, 10 Dateien, 2048
    // Bytes".
    return QStringLiteral("%1 Ordner, %2 Dateien, %3 Bytes")
        .arg(totals.folders)
        .arg(totals.files)
        .arg(totals.bytes);
}

QString catalogueStopText(Stop stop)
{
    // value(1) takes the second of the tree's closing lines, or an empty string when there are
    // fewer than two.
    return treeClosingLines(stop).value(1);
}

} // namespace talvex
