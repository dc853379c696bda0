#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <vector>

namespace talvex {

// One line of the folder list: the volume root, a folder on the open path,
// or a subfolder of the open folder.
struct FolderListEntry
{
    QString text;    // what the listings read: the root path, or a bare name
    QByteArray path; // absolute path to open, in the file system's bytes
    int depth = 0;   // indentation when drawn
};

// The folder list's entries for an open folder (absolute, no final "/") on
// the volume with the given root: entry 0 the root; then each path component
// below the root, the open folder last; then the open folder's visible
// subfolders, sorted without regard to case by the locale's collation.
std::vector<FolderListEntry> folderListEntries(const QByteArray &openFolder,
                                               const QByteArray &volumeRoot,
                                               const QLocale &locale = QLocale());

} // namespace talvex
