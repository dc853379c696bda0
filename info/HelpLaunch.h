#pragma once

#include <QString>

class QProcess;

namespace talvex {

// The help page "Talvex.html": beside the program's file first, else in the
// data folder an installed program has at the same place relative to its own
// folder. Empty when neither holds it.
QString helpPagePath(const QString &programFile);

// Opens the page with the desktop's default viewer (xdg-open, else Qt's own
// choice); where none can show it, says so in a German error dialog. Returns
// the launcher while it runs (it ends itself), or nullptr without one.
QProcess *openPage(const QString &page);

// Opens the help page as openPage does. Without a page nothing happens: no
// message, no viewer.
void openHelpPage();

} // namespace talvex
