#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// Real folders for tests, made in a temporary folder that goes with the test.
// Paths are bytes so that names which are not UTF-8 can be made as well.
class FolderFixture
{
public:
    FolderFixture() { QVERIFY2(m_dir.isValid(), "no temporary folder"); }
    // QTemporaryDir removes by text paths, which misses names that are not
    // UTF-8 and paths longer than the system takes; rm walks folder by folder.
    ~FolderFixture()
    {
        const QByteArray path = root();
        const char *argv[] = {"rm", "-rf", "--", path.constData(), nullptr};
        pid_t pid = -1;
        if (::posix_spawnp(&pid, "rm", nullptr, nullptr, const_cast<char **>(argv), environ) == 0)
            ::waitpid(pid, nullptr, 0);
    }

    QByteArray root() const { return QFile::encodeName(m_dir.path()); }
    QByteArray path(const QByteArray &relative) const { return root() + '/' + relative; }

    void folder(const QByteArray &relative) const
    {
        QVERIFY2(::mkdir(path(relative).constData(), 0755) == 0, relative.constData());
    }
    void file(const QByteArray &relative) const
    {
        const int fd = ::open(path(relative).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        QVERIFY2(fd >= 0, relative.constData());
        ::close(fd);
    }
    void link(const QByteArray &relative, const QByteArray &target) const
    {
        QVERIFY2(::symlink(target.constData(), path(relative).constData()) == 0,
                 relative.constData());
    }

    // A chain of `depth` folders named `name` below `relative`, each holding
    // the file `fileName` and, unless `sideFolder` is empty, a folder of that
    // name holding the file too; made folder by folder, so its path may be
    // longer than any the system takes whole. Returns the chain's path below
    // the root.
    QByteArray chain(const QByteArray &relative, int depth, const QByteArray &name,
                     const QByteArray &fileName, const QByteArray &sideFolder = {}) const
    {
        const auto makeFile = [&fileName](int folderFd) {
            ::close(::openat(folderFd, fileName.constData(), O_CREAT | O_WRONLY, 0644));
        };
        int fd = ::open(path(relative).constData(), O_RDONLY | O_DIRECTORY);
        QByteArray below = relative;
        for (int i = 0; i < depth && fd >= 0; ++i) {
            const bool made = ::mkdirat(fd, name.constData(), 0755) == 0;
            const int next = made ? ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY) : -1;
            ::close(fd);
            fd = next;
            if (fd >= 0)
                makeFile(fd);
            if (fd >= 0 && !sideFolder.isEmpty() &&
                ::mkdirat(fd, sideFolder.constData(), 0755) == 0) {
                const int side = ::openat(fd, sideFolder.constData(), O_RDONLY | O_DIRECTORY);
                makeFile(side);
                ::close(side);
            }
            below += '/' + name;
        }
        if (fd >= 0)
            ::close(fd);
        return fd >= 0 ? below : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};
