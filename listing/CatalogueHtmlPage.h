#pragma once

#include <QByteArray>

namespace talvex {

// The HTML catalogue's own style and script, written into its head so the page
// needs nothing beside itself. `columns` (CatalogueColumn bits) says which
// cells follow the name in a file's row.
QByteArray htmlCatalogueStyle(quint32 columns);
QByteArray htmlCatalogueScript();

} // namespace talvex
