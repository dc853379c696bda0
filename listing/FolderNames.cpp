/*
 * Takes the folder list's entry texts and keeps the name part of each entry from index 1 on,
 * without touching any folder on disk.
 */
#include "listing/FolderNames.h"

#include "platform/NameText.h"

namespace talvex {

QStringList folderNameLines(const QStringList &entryTexts)
{
    QStringList lines;
    for (qsizetype i = 1; i < entryTexts.size(); ++i) {
        const QString name = namePart(entryTexts[i]);
        if (!name.isEmpty())
            lines.append(name);
    }
    return lines;
}

} // namespace talvex
