#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

// Real folders for tests, made in a temporary folder that goes with the test.
// Paths are bytes so that names which are not UTF-8 can be made as well.
class FolderFixture
{
public:
    FolderFixture() { QVERIFY2(m_dir.isValid(), "no temporary folder"); }
    // QTemporaryDir removes by text paths, which misses names that are not UTF-8.
    ~FolderFixture()
    {
        ::nftw(
            root().constData(),
            [](const char *path, const struct stat *, int, FTW *) { return ::remove(path), 0; }, 16,
            FTW_DEPTH | FTW_PHYS);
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

private:
    QTemporaryDir m_dir;
};
