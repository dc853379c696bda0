#pragma once

#include <QStringList>

namespace talvex {

// The lines the open-file dialog's picks add to the text window: an empty
// line, then in per-line mode one name per line, in one-line mode every name
// followed by " ; " on one line. Names only, never the folder.
QStringList pickedFileLines(const QStringList &paths, bool perLine);

} // namespace talvex
