#pragma once

#include <QByteArray>
#include <QString>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

// A disk of its own that can be filled: a small tmpfs mounted on a new folder,
// gone again when this goes (declare it after the fixture that holds the
// folder). Mounting needs root; whyNot() tells why it is not there.
class SmallDisk
{
public:
    SmallDisk(const QByteArray &folder, int kibibytes) : m_folder(folder)
    {
        if (::geteuid() != 0) {
            m_whyNot = QStringLiteral("mounting a small tmpfs needs root");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k,mode=0755";
        if (::mkdir(folder.constData(), 0755) != 0 ||
            ::mount("tmpfs", folder.constData(), "tmpfs", 0, options.constData()) != 0) {
            m_whyNot = QStringLiteral("cannot mount a tmpfs here: ") +
                       QString::fromLocal8Bit(strerror(errno));
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    QByteArray path(const QByteArray &name) const { return m_folder + '/' + name; }

    qint64 freeBytes() const
    {
        struct statvfs disk;
        return ::statvfs(m_folder.constData(), &disk) == 0 ? qint64(disk.f_bavail) * disk.f_bsize
                                                           : -1;
    }

    // Fills the disk with a file of its own until `leave` bytes stay free.
    bool fillLeaving(qint64 leave) const
    {
        const qint64 fill = freeBytes() - leave;
        const int fd = ::open(path("filler").constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        const QByteArray bytes(qMax<qint64>(fill, 0), 'f');
        const bool written = fd >= 0 && fill >= 0 &&
                             ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        if (fd >= 0)
            ::close(fd);
        return written && freeBytes() == leave;
    }
    bool removeFiller() const { return ::unlink(path("filler").constData()) == 0; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
    QString m_whyNot;
};

#define SKIP_WITHOUT_SMALL_DISK(disk)                                                              \
    do {                                                                                           \
        if (!(disk).mounted())                                                                     \
            QSKIP(qPrintable((disk).whyNot()));                                                    \
    } while (false)
