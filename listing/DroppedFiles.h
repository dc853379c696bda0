#pragma once

#include <QByteArray>
#include <QString>

namespace talvex {

// The line a dropped item adds to the text window: its name (the bytes after
// the last "/") or its whole path, shown as text.
QString droppedItemLine(const QByteArray &path, bool nameOnly);

// Where the last mouse position over the text window lies against its middle
// line decides between name and path for a whole drop.
inline bool droppedAsName(int mouseY, int textWindowHeight)
{
    return mouseY < textWindowHeight / 2;
}

} // namespace talvex
