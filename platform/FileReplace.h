#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace talvex {

// Why a file was not written: the system's reason or our own, in German, and
// whether the old file is still as it was (only a failed write-back of its old
// bytes leaves it otherwise).
struct ReplaceFailure
{
    QString reason;
    bool oldFileKept = true;
};

// Makes `bytes` the whole content of the file at `path`, or leaves that file
// exactly as it was.
//
// A symbolic link is followed to its target and stays a link; one that leads
// nowhere is refused, since a new file would appear under a name the user did
// not choose, perhaps in another folder. Anything there that is not a regular
// file (a folder, FIFO, device or socket) is refused without being opened.
//
// A regular file is replaced by a new one written beside it and renamed over
// it, carrying its owner, group and mode, when it has no other name and those
// can be given to a new file: a crash then leaves the old or the new file,
// never a mix. Otherwise (hard links, someone else's file we may write, a
// folder we may not write to) the file is written in place, so every name and
// the owner see the new text: the space for the new length is reserved first,
// and on any failure the old bytes, kept in memory, are written back. A new
// file gets the mode any new file gets (0666 less the umask).
std::optional<ReplaceFailure> replaceFile(const QByteArray &path, const QByteArray &bytes);

// Reads the open file `fd` whole, from its start; false with errno set when a
// read fails.
bool readWhole(int fd, QByteArray *bytes);

} // namespace talvex
