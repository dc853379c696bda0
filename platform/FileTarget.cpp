/*
 * Finds where a replacement's bytes land and makes the scratch file they go into, for replaceFile
 * and FileReplacement. findTarget walks a chain of symbolic links by lstat and readlink up to the
 * kernel's limit, refusing dangling links and anything not a regular file with German messages;
 * makeNewFile creates a hidden file with a random name through O_EXCL, and syncFolder flushes the
 * folder after the rename.
 */
#include "platform/FileTarget.h"

#include "platform/Failure.h"
#include "platform/NameText.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace talvex {

namespace {

// As many links in a row as the kernel follows before it gives up.
const int kMaxLinks = 40;

QString quotedPath(const QByteArray &path)
{
    return QStringLiteral("„%1“").arg(displayName(path));
}

// What stands under a name that is not a regular file, with its article.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("ein Ordner");
    if (S_ISFIFO(mode))
        return QStringLiteral("eine benannte Pipe (FIFO)");
    if (S_ISCHR(mode))
        return QStringLiteral("ein zeichenorientiertes Gerät");
    if (S_ISBLK(mode))
        return QStringLiteral("ein blockorientiertes Gerät");
    if (S_ISSOCK(mode))
        return QStringLiteral("ein Socket");
    return QStringLiteral("etwas anderes");
}

std::optional<ReplaceFailure> readLink(const QByteArray &link, QByteArray *target)
{
    QByteArray buffer(256, Qt::Uninitialized);
    for (;;) {
        // readlink does not terminate the text and cuts it silently; a result filling the whole
        // buffer may be cut, so the buffer doubles, 256 to 512 and on, until one fits.
        const ssize_t length = ::readlink(link.constData(), buffer.data(), size_t(buffer.size()));
        if (length < 0)
            return systemFailure(errno);
        if (length < buffer.size()) {
            *target = buffer.left(length);
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

ReplaceFailure systemFailure(int error)
{
    return {systemReason(error)};
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // Example: "a.txt" gives ".", "/a.txt" gives "/", "dir/a.txt" gives "dir".
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

std::optional<ReplaceFailure> findTarget(const QByteArray &path, FileTarget *target)
{
    QByteArray current = path;
    // Up to 40 links are followed; if the name reached after the 40th is still a link, the 41st is
    // followed and the loop ends in ELOOP.
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat status;
        if (::lstat(current.constData(), &status) != 0) {
            if (errno != ENOENT)
                return systemFailure(errno);
            // A missing name at hops 0 is a new file to create; a name missing at the end of a
            // link is refused.
            if (hops > 0)
                return ReplaceFailure{
                    QStringLiteral("Der Name ist eine symbolische Verknüpfung auf %1, und dort "
                                   "gibt es keine Datei. Eine Datei unter einem anderen als "
                                   "dem gewählten Namen wird nicht angelegt.")
                        .arg(quotedPath(current))};
            *target = {current, false, {}};
            return std::nullopt;
        }
        if (!S_ISLNK(status.st_mode)) {
            if (!S_ISREG(status.st_mode)) {
                const QString where = hops == 0 ? QStringLiteral("Unter diesem Namen steht")
                                                : QStringLiteral("Die symbolische Verknüpfung "
                                                                 "führt zu %1; dort steht")
                                                      .arg(quotedPath(current));
                return ReplaceFailure{
                    QStringLiteral("%1 keine gewöhnliche Datei, sondern %2. Nur gewöhnliche "
                                   "Dateien werden überschrieben.")
                        .arg(where, kindOf(status.st_mode))};
            }
            *target = {current, true, status};
            return std::nullopt;
        }
        QByteArray next;
        if (const auto failure = readLink(current, &next))
            return failure;
        // A relative link target resolves against the link's own folder, not the current one.
        current = next.startsWith('/') ? next : folderOf(current) + '/' + next;
    }
    return systemFailure(ELOOP);
}

int makeNewFile(const QByteArray &folder, mode_t mode, QByteArray *name)
{
    // Base-36 random suffix; only EEXIST retries, up to 100 times, and any other error returns at
    // once with errno from open.
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name =
            folder + "/.talvex-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd =
            ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

void syncFolder(const QByteArray &folder)
{
    // Errors are ignored: the rename has already happened, and a folder that cannot be opened or
    // synced leaves it only less durable.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace talvex
