#include "platform/Volumes.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>

namespace talvex {

namespace {

bool isPseudoFileSystem(const QByteArray &type)
{
    static const QSet<QByteArray> pseudo = {
        "autofs",          "binfmt_misc", "bpf",      "cgroup",   "cgroup2", "configfs",
        "debugfs",         "devpts",      "devtmpfs", "efivarfs", "fusectl", "hugetlbfs",
        "mqueue",          "nsfs",        "proc",     "pstore",   "ramfs",   "rpc_pipefs",
        "securityfs",      "selinuxfs",   "squashfs", "sysfs",    "tmpfs",   "tracefs",
        "fuse.gvfsd-fuse", "fuse.portal",
    };
    return pseudo.contains(type);
}

// The mount table writes blanks, tabs, newlines and backslashes as octal escapes.
QByteArray unescapeOctal(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

} // namespace

QList<QByteArray> volumesFromMountInfo(const QByteArray &mountInfo)
{
    QList<QByteArray> volumes{"/"};
    for (const QByteArray &line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 5 || dash < 0 || dash + 1 >= fields.size())
            continue;
        const QByteArray mountPoint = unescapeOctal(fields[4]);
        if (isPseudoFileSystem(fields[dash + 1]) || volumes.contains(mountPoint))
            continue;
        volumes.append(mountPoint);
    }
    return volumes;
}

// Not QStorageInfo::mountedVolumes(): it hands mount points over decoded as
// QString, where a volume is opened again by its bytes, and picks volumes by
// a rule of its own.
QList<QByteArray> mountedVolumes()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {"/"};
    QList<QByteArray> volumes = volumesFromMountInfo(table.readAll());
    // Containers bind-mount single files (resolv.conf, hosts): those are no volumes.
    volumes.removeIf([](const QByteArray &root) {
        struct stat st;
        return stat(root.constData(), &st) != 0 || !S_ISDIR(st.st_mode);
    });
    return volumes;
}

QByteArray volumeRootOf(const QByteArray &absolutePath, const QList<QByteArray> &volumes)
{
    QByteArray best = "/";
    for (const QByteArray &root : volumes) {
        const bool contains =
            absolutePath == root || (absolutePath.startsWith(root) &&
                                     (root.endsWith('/') || absolutePath[root.size()] == '/'));
        if (contains && root.size() > best.size())
            best = root;
    }
    return best;
}

// Not QStorageInfo(path): it resolves the links in the path and asks the
// mount point itself (statfs), and hands the root over decoded as QString.
QByteArray volumeRootOf(const QByteArray &absolutePath)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    // Only a folder can hold the path, so the files a container mounts
    // singly never win here and need no look.
    return volumeRootOf(absolutePath, table.open(QIODevice::ReadOnly)
                                          ? volumesFromMountInfo(table.readAll())
                                          : QList<QByteArray>{"/"});
}

} // namespace talvex
