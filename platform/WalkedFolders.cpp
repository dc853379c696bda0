/*
 * Decides which folders a walk enters, so that no folder is listed twice and the kernel's own file
 * systems are left out when the walk crosses onto them. Each folder is known by its device and
 * inode pair in a set that lasts the run. Whether a device holds a kernel file system is asked
 * once per device through fstatfs and cached. A tmpfs is told apart from devtmpfs by the type the
 * kernel's mount table gives its device, and that table is read at most once per run.
 */
#include "platform/WalkedFolders.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace talvex {

namespace {

// statfs type numbers (linux/magic.h, and those it does not carry).
constexpr unsigned long kTmpfs = 0x01021994;
constexpr unsigned long kKernelTypes[] = {
    0x9fa0,     // proc
    0x62656572, // sysfs
    0x1cd1,     // devpts
    0x27e0eb,   // cgroup
    0x63677270, // cgroup2
    0x64626720, // debugfs
    0x74726163, // tracefs
    0x73636673, // securityfs
    0x6165676C, // pstore
    0xcafe4a11, // bpf
    0x62656570, // configfs
    0x65735543, // fusectl
    0x19800202, // mqueue
    0x958458f6, // hugetlbfs
    0x42494e4d, // binfmt_misc
    0xde5e81e4, // efivarfs
    0xf97cff8c, // selinuxfs
    0x43415d53, // smackfs
    0x6e736673, // nsfs
    0x67596969, // rpc_pipefs
    0x454d444d, // devmem
};

// A linear scan; the table is short and the answer is cached per device by isKernelFileSystem.
bool isKernelType(unsigned long type)
{
    for (const unsigned long kernel : kKernelTypes) {
        if (type == kernel)
            return true;
    }
    return false;
}

quint64 deviceKey(dev_t device)
{
    // Packs the numbers the way mountTypesFromMountInfo keys them, so a device shown as "8:1" in
    // the mount table becomes (8 << 32) | 1 on both sides.
    return (quint64(major(device)) << 32) | quint64(minor(device));
}

} // namespace

QHash<quint64, QByteArray> mountTypesFromMountInfo(const QByteArray &mountInfo)
{
    QHash<quint64, QByteArray> types;
    for (const QByteArray &line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        // Field 2 holds "major:minor", and the file system type is the first field after the lone
        // "-" separator; a line without both, such as the empty one after the final newline, is
        // passed by.
        if (fields.size() < 3 || dash < 0 || dash + 1 >= fields.size())
            continue;
        const QList<QByteArray> numbers = fields[2].split(':');
        bool okMajor = false, okMinor = false;
        const uint majorNumber = numbers.value(0).toUInt(&okMajor);
        const uint minorNumber = numbers.value(1).toUInt(&okMinor);
        // A field that is not two parseable numbers adds nothing rather than a wrong key.
        if (numbers.size() == 2 && okMajor && okMinor)
            types.insert((quint64(majorNumber) << 32) | minorNumber, fields[dash + 1]);
    }
    return types;
}

WalkedFolders::WalkedFolders() = default;
WalkedFolders::~WalkedFolders() = default;

void WalkedFolders::rememberStart(dev_t device, ino_t inode)
{
    // No kernel check here, so a start folder inside /proc is still listed, and a link that leads
    // back to it later counts as already listed.
    m_listed.insert({device, inode});
}

FolderSkip WalkedFolders::admit(int fd, dev_t device, ino_t inode, dev_t fromDevice)
{
    // The file system check is made only on a change of device, so a walk that started on a kernel
    // file system goes on below its start.
    if (device != fromDevice && isKernelFileSystem(fd, device))
        return FolderSkip::KernelFileSystem;
    // insert gives false as its second value when the pair is already in the set, which is the
    // repeat.
    if (!m_listed.insert({device, inode}).second)
        return FolderSkip::AlreadyListed;
    return FolderSkip::None;
}

FolderSkip WalkedFolders::admitPath(const QByteArray &path, FolderRead &folder, int *error)
{
    // The device of the current folder is asked once and kept, as every path here is reached from
    // that same folder.
    if (!m_currentFolderDevice) {
        struct stat from;
        if (::stat(".", &from) != 0) {
            *error = errno;
            return FolderSkip::Unreadable;
        }
        m_currentFolderDevice = from.st_dev;
    }
    // AT_FDCWD makes the path relative to the current folder.
    if (!folder.open(AT_FDCWD, path.constData())) {
        *error = folder.error();
        return FolderSkip::Unreadable;
    }
    return admit(folder.fd(), folder.device(), folder.inode(), *m_currentFolderDevice);
}

bool WalkedFolders::isKernelFileSystem(int fd, dev_t device)
{
    // Cached per device, whichever answer it was, including after an fstatfs that failed.
    const auto known = m_kernelDevice.find(device);
    if (known != m_kernelDevice.end())
        return known->second;
    bool kernel = false;
    struct statfs fs;
    // When fstatfs fails the device counts as an ordinary one and is entered.
    if (::fstatfs(fd, &fs) == 0) {
        const unsigned long type = static_cast<unsigned long>(fs.f_type);
        kernel = isKernelType(type);
        // Not QStorageInfo: it is made from a path, where the walk holds a
        // descriptor, and reads the mount table again for each one.
        if (!kernel && type == kTmpfs) {
            if (!m_mountTypes) {
                QFile table(QStringLiteral("/proc/self/mountinfo"));
                // When the table cannot be opened the map stays empty, so no tmpfs is ever taken
                // for devtmpfs in this run.
                m_mountTypes = table.open(QIODevice::ReadOnly)
                                   ? mountTypesFromMountInfo(table.readAll())
                                   : QHash<quint64, QByteArray>();
            }
            // A device missing from the table yields an empty type and so counts as an ordinary
            // tmpfs.
            kernel = m_mountTypes->value(deviceKey(device)) == "devtmpfs";
        }
    }
    m_kernelDevice.emplace(device, kernel);
    return kernel;
}

} // namespace talvex
