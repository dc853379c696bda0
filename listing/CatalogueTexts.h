#pragma once

#include "listing/Catalogue.h"

#include <QList>
#include <QString>

#include <optional>

namespace talvex {

// A format by the name the command line and a saved setting use: "text",
// "csv", "json", "html", "markdown"; no such format: nullopt.
std::optional<CatalogueFormat> catalogueFormatFromName(QStringView name);
// Every format, in the order a file dialog offers them.
QList<CatalogueFormat> catalogueFormats();
QString catalogueFormatName(CatalogueFormat format);
// The file name suffix, without the dot ("csv", "md" ...).
QString catalogueFileSuffix(CatalogueFormat format);
// The line of a file dialog's type list, e.g. "CSV-Tabelle (*.csv)".
QString catalogueFileFilter(CatalogueFormat format);

// "12 Ordner, 345 Dateien, 6789 Bytes"
QString catalogueSummaryText(const CatalogueTotals &totals);
// The last line of a stopped catalogue: the tree listing's stop line.
QString catalogueStopText(Stop stop);

} // namespace talvex
