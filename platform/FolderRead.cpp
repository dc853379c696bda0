#include "platform/FolderRead.h"

#include "platform/NameOrder.h"
#include "platform/NameText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvex {

namespace {

quint32 attributesOf(int folderFd, const dirent64 *d)
{
    quint32 attributes = 0;
    // "." and ".." begin with a dot but are the folder and its parent, not hidden entries.
    if (d->d_name[0] == '.' && !isDotOrDotDot(d->d_name))
        attributes |= AttrHidden;
    unsigned char type = d->d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(folderFd, d->d_name, &st, 0) == 0)
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        else
            type = DT_UNKNOWN; // a dangling link: listed as a name, never entered
    }
    if (type == DT_DIR)
        attributes |= AttrDirectory;
    else if (type == DT_REG)
        attributes |= AttrArchive;
    return attributes;
}

} // namespace

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

qsizetype appendShownName(GrowingBlock<char16_t> &shown, QByteArrayView raw, bool *replaced)
{
    const size_t start = shown.size();
    // Never more units than bytes.
    const qsizetype units = displayValidUtf8(raw, shown.grow(size_t(raw.size())), replaced);
    shown.truncate(units < 0 ? start : start + size_t(units));
    return units;
}

bool FolderRead::read(int at, const char *path, Keep keep)
{
    if (!open(at, path))
        return false;
    readEntries(keep);
    return true;
}

bool FolderRead::open(int at, const char *path)
{
    close();
    m_items.clear();
    m_rawNames.clear();
    m_shownNames.clear();
    m_error = 0;
    const int fd = ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        m_error = errno;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    return true;
}

void FolderRead::readEntries(Keep keep, const std::atomic_bool *giveUp)
{
    // Read straight from the kernel into one buffer for all folders: a
    // folder is read whole before any other is opened.
    alignas(dirent64) static thread_local char buffer[32768];
    for (;;) {
        const ssize_t size = ::getdents64(m_fd, buffer, sizeof buffer);
        if (size <= 0) {
            // An error part-way leaves what was read, as a directory stream would.
            if (size < 0)
                m_error = errno;
            break;
        }
        for (ssize_t offset = 0; offset < size;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + offset);
            offset += entry->d_reclen;
            add(entry, keep);
        }
        if (giveUp && giveUp->load(std::memory_order_relaxed))
            return;
    }
    sortAsSearched();
}

void FolderRead::add(const dirent64 *entry, Keep keep)
{
    // The kernel names most entries' type; only links and entries of a
    // file system that does not say need a look of their own.
    const unsigned char type = entry->d_type;
    if (keep == Keep::FoldersOnly && type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN)
        return;
    const quint32 attributes = attributesOf(m_fd, entry);
    if (keep == Keep::FoldersOnly && !(attributes & AttrDirectory))
        return;
    FolderItem item;
    item.attributes = attributes;
    item.rawOffset = qsizetype(m_rawNames.size());
    const size_t length = strlen(entry->d_name);
    item.rawLength = quint32(length);
    m_rawNames.append(entry->d_name, length + 1);
    const QByteArrayView raw(entry->d_name, qsizetype(length));
    const qsizetype plain = plainPrefixLength(raw);
    // From the first byte that is not plain, but with a block of sixteen
    // left where the name has one: the check goes faster by blocks.
    const qsizetype checkFrom = std::min(plain, std::max<qsizetype>(0, qsizetype(length) - 16));
    if (plain < qsizetype(length)) {
        if (shownAsStored(raw.sliced(checkFrom))) {
            item.shownOffset = FolderItem::kNotDecoded;
            item.shownLength = quint32(plain);
        } else {
            // Decoded straight into the block; only a name that is not valid
            // UTF-8 takes the way through a string of its own.
            const size_t start = m_shownNames.size();
            qsizetype units = appendShownName(m_shownNames, raw, &item.nameChanged);
            // Not UTF-8, or a character replaced: the shown text is not the bytes.
            const bool validUtf8 = units >= 0;
            if (!validUtf8) {
                const QString shown = displayName(raw, &item.nameChanged);
                units = shown.size();
                m_shownNames.append(reinterpret_cast<const char16_t *>(shown.constData()),
                                    size_t(units));
            }
            item.shownOffset = qsizetype(start);
            item.shownLength = quint32(units);
            item.rawIsShown = validUtf8 && !item.nameChanged;
        }
    }
    m_items.push_back(item);
}

void FolderRead::sortAsSearched()
{
    const char *raw = m_rawNames.data();
    // "." and ".." go first, picked out once instead of at every comparison.
    const auto rest =
        std::partition(m_items.begin(), m_items.end(),
                       [this](const FolderItem &item) { return isDotOrDotDot(item); });
    sortByShownName(m_items.begin(), rest, raw, m_shownNames);
    sortByShownName(rest, m_items.end(), raw, m_shownNames);
}

FolderRead &FolderRead::operator=(FolderRead &&other) noexcept
{
    if (this == &other)
        return *this;
    close();
    m_fd = std::exchange(other.m_fd, -1);
    m_error = other.m_error;
    m_device = other.m_device;
    m_inode = other.m_inode;
    m_rawNames = std::move(other.m_rawNames);
    m_shownNames = std::move(other.m_shownNames);
    m_items = std::move(other.m_items);
    return *this;
}

bool FolderRead::reopen(int at, const char *path)
{
    close();
    const int fd = ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_dev != m_device || st.st_ino != m_inode) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void FolderRead::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool FolderRead::nameMatches(const FolderItem &item, const NameMask &mask) const
{
    if (mask.matchesAll())
        return true;
    return mask.matches(item.nameChanged ? decodedName(rawName(item)) : name(item));
}

QString FolderRead::name(const FolderItem &item) const
{
    if (item.shownOffset == FolderItem::kNotDecoded)
        return decodedName(rawNameView(item));
    if (item.shownOffset < 0)
        return QString::fromLatin1(rawName(item), qsizetype(item.rawLength));
    return QString(reinterpret_cast<const QChar *>(m_shownNames.data() + item.shownOffset),
                   qsizetype(item.shownLength));
}

} // namespace talvex
