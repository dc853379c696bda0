#pragma once

// What writing a user's file whole or not at all needs, whether the bytes
// come at once (replaceFile) or piece by piece (FileReplacement).

#include "platform/FileReplace.h"

#include <QByteArray>

#include <optional>
#include <sys/stat.h>

namespace talvex {

// Where the bytes go: the name itself, or the end of its chain of links.
struct FileTarget
{
    QByteArray path;
    bool exists = false;
    struct stat status = {};
};

ReplaceFailure systemFailure(int error);

QByteArray folderOf(const QByteArray &path);

// Follows the links by lstat and readlink alone: nothing here opens what it
// finds, as opening a FIFO would wait for a reader. A link that leads nowhere
// and anything that is not a regular file are refused.
std::optional<ReplaceFailure> findTarget(const QByteArray &path, FileTarget *target);

// A new, empty file with a name no one else has, in `folder`; -1 with errno set.
int makeNewFile(const QByteArray &folder, mode_t mode, QByteArray *name);

// Makes a rename in `folder` last a crash; the rename is done whatever this finds.
void syncFolder(const QByteArray &folder);

} // namespace talvex
