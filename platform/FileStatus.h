#pragma once

#include <QtGlobal>

#include <optional>
#include <sys/types.h>

namespace talvex {

// What a catalogue tells of a file beside its name.
struct FileStatus
{
    qint64 size = -1;    // bytes; -1 when the file could not be asked
    qint64 modified = 0; // seconds since 1970 (UTC)
    bool known = false;
};

// The entry `name` of the open folder `folderFd`, a link followed; a link
// that leads nowhere gives its own values.
FileStatus fileStatus(int folderFd, const char *name);

// The device the entry `name` of the open folder lies on, a link followed;
// nullopt when it cannot be asked.
std::optional<dev_t> entryDevice(int folderFd, const char *name);

// The local time's offset to UTC at the moment `seconds`, in seconds.
int localUtcOffset(qint64 seconds);

} // namespace talvex
