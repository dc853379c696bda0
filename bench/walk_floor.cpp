// The least a tree listing can cost on one thread: each folder opened
// relative to its parent and read with getdents64, the same lines as
// `talvex-list tree` writes (a heading per folder with files, a file a line),
// unsorted, through one output buffer. `walk_floor DIR`.

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<char> g_out;

void put(const char *text, size_t size)
{
    g_out.insert(g_out.end(), text, text + size);
    if (g_out.size() >= (1 << 16)) {
        if (write(STDOUT_FILENO, g_out.data(), g_out.size()) < 0)
            perror("walk_floor");
        g_out.clear();
    }
}

void walk(int fd, std::string &path)
{
    std::vector<std::string> folders;
    bool headed = false;
    alignas(dirent64) char buffer[32768];
    for (;;) {
        const ssize_t size = getdents64(fd, buffer, sizeof buffer);
        if (size <= 0)
            break;
        for (ssize_t offset = 0; offset < size;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + offset);
            offset += entry->d_reclen;
            const char *name = entry->d_name;
            if (entry->d_type == DT_DIR) {
                if (name[0] != '.')
                    folders.emplace_back(name);
                continue;
            }
            if (!headed) {
                const std::string heading = "\nOrdnername=    " + path + "  ##\n";
                put(heading.data(), heading.size());
                headed = true;
            }
            put(name, strlen(name));
            put("\n", 1);
        }
    }
    for (const std::string &folder : folders) {
        const int child = openat(fd, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (child < 0)
            continue;
        const size_t length = path.size();
        path += '/';
        path += folder;
        walk(child, path);
        path.resize(length);
        close(child);
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::string path = argc > 1 ? argv[1] : ".";
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        perror("walk_floor");
        return 1;
    }
    walk(fd, path);
    put("\n", 1);
    if (write(STDOUT_FILENO, g_out.data(), g_out.size()) < 0)
        perror("walk_floor");
    return 0;
}
