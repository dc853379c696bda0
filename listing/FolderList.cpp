/*
 * Builds the folder list for an open folder. It starts with the volume root, then each folder
 * along the path down to the open folder with growing depth, then the open folder's subfolders.
 * The subfolders are gathered with a FolderSearch, sorted by a case-blind locale collator and
 * appended last.
 */
#include "listing/FolderList.h"

#include "platform/FolderSearch.h"
#include "platform/NameText.h"

#include <QCollator>

#include <algorithm>

namespace talvex {

std::vector<FolderListEntry> folderListEntries(const QByteArray &openFolder,
                                               const QByteArray &volumeRoot, const QLocale &locale)
{
    std::vector<FolderListEntry> entries;
    entries.push_back({displayName(volumeRoot), volumeRoot, 0});

    QByteArray path = volumeRoot;
    int depth = 1;
    // Only the part below the root is split, and empty pieces from a leading or doubled "/" are
    // skipped. Example: root "/" and open folder "/home/a" give "home" at depth 1 and "a" at depth
    // 2, which leaves depth at 3 for the subfolders.
    for (const QByteArray &component : openFolder.mid(volumeRoot.size()).split('/')) {
        if (component.isEmpty())
            continue;
        path = childPath(path, component);
        entries.push_back({displayName(component), path, depth++});
    }

    std::vector<FolderListEntry> subfolders;
    FolderSearch search;
    // A folder may hold a great many files; of them only the type is read.
    if (search.findFirst(childPath(openFolder, "*"), MaskNothingHidden,
                         FolderSearch::Limit::Folders)) {
        do {
            const FoundEntry &found = search.entry();
            if (found.isDirectory() && found.rawName != "." && found.rawName != "..")
                subfolders.push_back({found.name, childPath(openFolder, found.rawName), depth});
        } while (search.findNext());
        search.close();
    }
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(subfolders.begin(), subfolders.end(),
              [&collator](const FolderListEntry &a, const FolderListEntry &b) {
                  const int order = collator.compare(a.text, b.text);
                  // Names that are equal under the case-blind collation are ordered by raw path,
                  // so the comparison is a strict order and the result does not depend on the
                  // search order.
                  return order != 0 ? order < 0 : a.path < b.path;
              });
    entries.insert(entries.end(), subfolders.begin(), subfolders.end());
    return entries;
}

} // namespace talvex
