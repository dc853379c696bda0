// A pass-through file system that answers every operation after a fixed
// delay, as a network share does: `latencyfs SOURCE MOUNTPOINT DELAY_US
// READY_FD`. It runs in the foreground, many requests at once, until it is
// unmounted; READY_FD gets one byte once the kernel has the mount.

#define FUSE_USE_VERSION 31
#include <fuse3/fuse.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

std::string g_source;
long g_delayUs = 1000;
int g_readyFd = -1;

// The delay stands for the round trip to a server, not for work.
void roundTrip()
{
    timespec delay{g_delayUs / 1000000, (g_delayUs % 1000000) * 1000};
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

std::string source(const char *path)
{
    return g_source + path;
}

void *init(fuse_conn_info *, fuse_config *config)
{
    // Nothing cached by the kernel: each lookup, each read of a folder is a request.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->use_ino = 1;
    if (g_readyFd >= 0) {
        const char ready = 1;
        if (write(g_readyFd, &ready, 1) != 1)
            perror("latencyfs: ready");
        close(g_readyFd);
        g_readyFd = -1;
    }
    return nullptr;
}

int getattr(const char *path, struct stat *st, fuse_file_info *)
{
    roundTrip();
    return lstat(source(path).c_str(), st) == 0 ? 0 : -errno;
}

int readlink(const char *path, char *buffer, size_t size)
{
    roundTrip();
    const ssize_t n = ::readlink(source(path).c_str(), buffer, size - 1);
    if (n < 0)
        return -errno;
    buffer[n] = '\0';
    return 0;
}

int opendir(const char *path, fuse_file_info *info)
{
    roundTrip();
    DIR *dir = ::opendir(source(path).c_str());
    if (!dir)
        return -errno;
    info->fh = reinterpret_cast<uint64_t>(dir);
    return 0;
}

int readdir(const char *, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *info,
            fuse_readdir_flags)
{
    roundTrip();
    DIR *dir = reinterpret_cast<DIR *>(info->fh);
    rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        struct stat st = {};
        st.st_ino = entry->d_ino;
        st.st_mode = mode_t(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &st, 0, fuse_fill_dir_flags(0)) != 0)
            break;
    }
    return 0;
}

int releasedir(const char *, fuse_file_info *info)
{
    roundTrip();
    closedir(reinterpret_cast<DIR *>(info->fh));
    return 0;
}

int open(const char *path, fuse_file_info *info)
{
    roundTrip();
    const int fd = ::open(source(path).c_str(), info->flags);
    if (fd < 0)
        return -errno;
    info->fh = uint64_t(fd);
    return 0;
}

int read(const char *, char *buffer, size_t size, off_t offset, fuse_file_info *info)
{
    roundTrip();
    const ssize_t n = pread(int(info->fh), buffer, size, offset);
    return n < 0 ? -errno : int(n);
}

int release(const char *, fuse_file_info *info)
{
    close(int(info->fh));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: latencyfs SOURCE MOUNTPOINT DELAY_US READY_FD\n");
        return 2;
    }
    g_source = argv[1];
    g_delayUs = std::atol(argv[3]);
    g_readyFd = std::atoi(argv[4]);
    fuse_operations operations = {};
    operations.init = init;
    operations.getattr = getattr;
    operations.readlink = readlink;
    operations.opendir = opendir;
    operations.readdir = readdir;
    operations.releasedir = releasedir;
    operations.open = open;
    operations.read = read;
    operations.release = release;
    char name[] = "latencyfs";
    char foreground[] = "-f";
    char options[] = "-o";
    char values[] = "default_permissions,fsname=latencyfs,max_threads=64";
    char *fuseArgs[] = {name, foreground, options, values, argv[2], nullptr};
    return fuse_main(5, fuseArgs, &operations, nullptr);
}
