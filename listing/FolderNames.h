#pragma once

#include <QStringList>

namespace talvex {

// The lines of the folder names listing: the name part of every folder-list
// entry but the root, empty ones left out.
QStringList folderNameLines(const QStringList &entryTexts);

} // namespace talvex
