#pragma once

#include <QString>

namespace talvex {

// The help page "Talvex.html": beside the program's file first, else in the
// data folder an installed program has at the same place relative to its own
// folder. Empty when neither holds it.
QString helpPagePath(const QString &programFile);

// Opens the help page with the desktop's default viewer. Without a page
// nothing happens: no message, no viewer.
void openHelpPage();

} // namespace talvex
