#pragma once

#include <QByteArrayView>
#include <QString>

namespace talvex {

// Lines for a reader of bytes (`talvex-list --null`): a name goes out as the
// bytes the file system holds, so "a\nb" and "a?b", or two names that are
// not valid UTF-8, stay apart. Such a line carries one byte in each
// character (U+0000 to U+00FF); any other text in it, a heading or a label,
// is carried as its UTF-8 bytes. The line writer writes it byte for byte.
inline QString nameAsBytes(QByteArrayView rawName)
{
    return QString::fromLatin1(rawName);
}

inline QString textAsBytes(const QString &text)
{
    return QString::fromLatin1(text.toUtf8());
}

} // namespace talvex
