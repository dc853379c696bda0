/*
 * Reads and changes the process's current folder through getcwd and chdir.
 */
#include "platform/CurrentFolder.h"

#include "platform/Failure.h"

#include <cerrno>
#include <unistd.h>

namespace talvex {

QByteArray currentFolder()
{
    // A null buffer makes getcwd allocate; the copy is taken before free.
    char *path = getcwd(nullptr, 0);
    if (!path)
        return {};
    QByteArray folder(path);
    free(path);
    return folder;
}

bool setCurrentFolder(const QByteArray &folder, QString *reason)
{
    if (chdir(folder.constData()) == 0)
        return true;
    if (reason)
        *reason = systemReason(errno);
    return false;
}

} // namespace talvex
