#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace talvex {

// Names on disk are bytes; only their display is text. A name that is not
// valid UTF-8 is still opened by its raw bytes, so it is never lost.
QString displayName(const QByteArray &rawName);
// The same; `replaced` tells whether a character was shown as "?".
QString displayName(QByteArrayView rawName, bool *replaced);

// The same for a name that is valid UTF-8, written to `shown`, which has
// room for as many units as the name has bytes: the units written, or -1
// when the name is not valid UTF-8 (displayName then decodes it its way).
qsizetype displayValidUtf8(QByteArrayView rawName, char16_t *shown, bool *replaced);
// Whether displayValidUtf8 would show the name's bytes as they are: valid
// UTF-8 with no character shown as "?". Nothing is decoded.
bool shownAsStored(QByteArrayView rawName);
// How many plain printable ASCII bytes the name begins with.
qsizetype plainPrefixLength(QByteArrayView rawName);

// A name's bytes decoded as UTF-8, every character kept: what a name mask
// sees and what displayName shows.
QString decodedName(QByteArrayView rawName);

// Text typed by the user (a filter, a path) in the form the file system takes.
QByteArray nativeName(const QString &text);

// One name must stay one line: every control character, and every other
// character at which the text window or a receiver of its text starts a new
// line, becomes "?".
QString withoutControlCharacters(QString text);

// The part of a path after its last "/": the whole path when it holds none,
// empty when it ends with one. Backslash and colon are ordinary characters of
// a name. For a path's bytes and for its text alike.
template <typename Path> Path namePart(const Path &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// Joins a folder path and a name without doubling the separator after "/".
QByteArray childPath(const QByteArray &folder, const QByteArray &name);

} // namespace talvex
