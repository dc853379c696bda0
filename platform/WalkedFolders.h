#pragma once

#include "platform/FolderRead.h"

#include <QByteArray>
#include <QHash>

#include <optional>
#include <sys/types.h>
#include <unordered_map>
#include <unordered_set>

namespace talvex {

// Why a walk passed a folder by.
enum class FolderSkip {
    None,             // entered
    Unreadable,       // it could not be opened or read
    AlreadyListed,    // the same folder was listed before in this run, or is on the way down
    KernelFileSystem, // proc, sysfs and their kin, reached from another file system
    OtherFileSystem,  // a mounted file system the walk was asked to stay off
};

// The folders one run has listed, so that no folder of the machine is listed
// twice and no run goes on for ever. A link to "/" or a walk into /proc
// (whose every process holds links back to "/" and to its own folders) would
// otherwise list the same folders again and again, without end.
class WalkedFolders
{
public:
    WalkedFolders();
    ~WalkedFolders();
    WalkedFolders(const WalkedFolders &) = delete;
    WalkedFolders &operator=(const WalkedFolders &) = delete;

    // The run's start folder: always listed, whatever file system it is on.
    void rememberStart(dev_t device, ino_t inode);
    // Whether to enter the open folder `fd` (its device and inode), reached
    // from a folder on `fromDevice`; a folder let in is remembered as listed.
    FolderSkip admit(int fd, dev_t device, ino_t inode, dev_t fromDevice);

    // The same for the folder `path`, relative to the current folder and
    // reached from it, opened into `folder`, where a folder let in is then
    // searched without being looked up again; `error` takes the errno of an
    // open that failed.
    FolderSkip admitPath(const QByteArray &path, FolderRead &folder, int *error);

    // The kernel's own file systems: they hold no user's files, and some
    // hold endless or ever-changing trees.
    bool isKernelFileSystem(int fd, dev_t device);

private:
    struct Identity
    {
        dev_t device;
        ino_t inode;
        bool operator==(const Identity &other) const
        {
            return device == other.device && inode == other.inode;
        }
    };
    struct IdentityHash
    {
        size_t operator()(const Identity &id) const
        {
            return std::hash<ino_t>()(id.inode) ^ (std::hash<dev_t>()(id.device) << 1);
        }
    };

    std::unordered_set<Identity, IdentityHash> m_listed;
    std::unordered_map<dev_t, bool> m_kernelDevice;
    std::optional<dev_t> m_currentFolderDevice; // asked once a run
    // Device → file system type from the kernel's mount list, read once and
    // only when a tmpfs is met: the type number alone cannot tell devtmpfs
    // (/dev) from a user's tmpfs.
    std::optional<QHash<quint64, QByteArray>> m_mountTypes;
};

// The type the kernel's mount list gives for each mounted device.
QHash<quint64, QByteArray> mountTypesFromMountInfo(const QByteArray &mountInfo);

} // namespace talvex
