/*
 * Turns a dropped item's raw path into display text, either the whole path or only its name part.
 */
#include "listing/DroppedFiles.h"

#include "platform/NameText.h"

namespace talvex {

QString droppedItemLine(const QByteArray &path, bool nameOnly)
{
    if (!nameOnly)
        return displayName(path);
    return displayName(namePart(path));
}

} // namespace talvex
