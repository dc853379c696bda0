#include "platform/FolderRead.h"

#include "platform/NameText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvex {

namespace {

// The order of the folder search: each name upper-cased, one UTF-16 unit at
// a time, then compared by units, so "_", "[" and "^" come after "Z". ASCII,
// the common case, is upper-cased in line.
char16_t upperUnit(char16_t c)
{
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? char16_t(c - ('a' - 'A')) : c;
    const char32_t upper = QChar::toUpper(char32_t(c));
    return upper > 0xffff ? c : char16_t(upper);
}

char16_t upperAscii(char16_t c)
{
    return c >= 'a' && c <= 'z' ? char16_t(c - ('a' - 'A')) : c;
}

// A name as the order sees it: its shown text, one UTF-16 unit at a time,
// without a decoded copy of a plain ASCII name.
struct SortUnits
{
    const uchar *bytes = nullptr; // plain ASCII
    const char16_t *units = nullptr;
    qsizetype size = 0;
};

template <typename A, typename B, typename Upper>
int compareUnits(const A *a, qsizetype aSize, const B *b, qsizetype bSize, Upper upper)
{
    const qsizetype common = qMin(aSize, bSize);
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t ca = a[i];
        const char16_t cb = b[i];
        if (ca == cb)
            continue;
        const int ua = upper(ca);
        const int ub = upper(cb);
        if (ua != ub)
            return ua - ub;
    }
    return aSize == bSize ? 0 : aSize < bSize ? -1 : 1;
}

int compareNames(const SortUnits &a, const SortUnits &b)
{
    // Both plain ASCII, the common case: the bytes are the units.
    const auto ascii = [](char16_t c) { return upperAscii(c); };
    const auto any = [](char16_t c) { return upperUnit(c); };
    if (a.bytes && b.bytes)
        return compareUnits(a.bytes, a.size, b.bytes, b.size, ascii);
    if (a.bytes)
        return compareUnits(a.bytes, a.size, b.units, b.size, any);
    if (b.bytes)
        return compareUnits(a.units, a.size, b.bytes, b.size, any);
    return compareUnits(a.units, a.size, b.units, b.size, any);
}

// Printable ASCII throughout: shown as it is, ordered by its bytes.
bool isPlain(const char *name, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        const uchar c = uchar(name[i]);
        if (c < 0x20 || c >= 0x7f)
            return false;
    }
    return true;
}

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
    item.rawOffset = m_rawNames.size();
    const qsizetype length = qsizetype(strlen(entry->d_name));
    item.rawLength = quint32(length);
    m_rawNames.append(entry->d_name, length + 1);
    if (!isPlain(entry->d_name, length)) {
        const QString shown = displayName(QByteArrayView(entry->d_name, length), &item.nameChanged);
        item.shownOffset = qsizetype(m_shownNames.size());
        item.shownLength = quint32(shown.size());
        const auto *units = reinterpret_cast<const char16_t *>(shown.constData());
        m_shownNames.insert(m_shownNames.end(), units, units + shown.size());
    }
    m_items.push_back(item);
}

void FolderRead::sortAsSearched()
{
    const char *raw = m_rawNames.constData();
    const char16_t *shown = m_shownNames.data();
    const auto units = [raw, shown](const FolderItem &item) {
        if (item.shownOffset < 0)
            return SortUnits{reinterpret_cast<const uchar *>(raw + item.rawOffset), nullptr,
                             qsizetype(item.rawLength)};
        return SortUnits{nullptr, shown + item.shownOffset, qsizetype(item.shownLength)};
    };
    const auto byName = [raw, units](const FolderItem &a, const FolderItem &b) {
        const int order = compareNames(units(a), units(b));
        if (order != 0)
            return order < 0;
        // Names that differ only in case: a stable order.
        return strcmp(raw + a.rawOffset, raw + b.rawOffset) < 0;
    };
    // "." and ".." go first, picked out once instead of at every comparison.
    const auto rest = std::partition(m_items.begin(), m_items.end(), [raw](const FolderItem &item) {
        return isDotOrDotDot(raw + item.rawOffset);
    });
    std::sort(m_items.begin(), rest, byName);
    std::sort(rest, m_items.end(), byName);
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
    if (item.shownOffset < 0)
        return QString::fromLatin1(rawName(item), qsizetype(item.rawLength));
    return QString(reinterpret_cast<const QChar *>(m_shownNames.data() + item.shownOffset),
                   qsizetype(item.shownLength));
}

} // namespace talvex
