#include "platform/FolderSearch.h"

#include "platform/CurrentFolder.h"
#include "platform/NameText.h"

#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvex {

namespace {

// A mask folded once per search, so each name costs one fold and one match.
class Mask
{
public:
    explicit Mask(const QString &mask)
    {
        const QString folded = mask.toCaseFolded();
        m_matchesAll = folded == QLatin1String("*") || folded == QLatin1String("*.*");
        m_glob = folded.toUcs4();
        if (folded.endsWith(QLatin1String(".*"))) {
            m_withoutDotStar = folded.chopped(2).toUcs4();
            m_hasDotStar = true;
        }
    }

    bool matches(const QString &name) const
    {
        if (m_matchesAll)
            return true;
        const QList<uint> text = name.toCaseFolded().toUcs4();
        return glob(m_glob, text) || (m_hasDotStar && glob(m_withoutDotStar, text));
    }

private:
    // Iterative wildcard match: on a mismatch, let the last "*" take one more
    // character. Linear in practice, no recursion on long names.
    static bool glob(const QList<uint> &mask, const QList<uint> &text)
    {
        qsizetype m = 0, t = 0, starM = -1, starT = 0;
        while (t < text.size()) {
            if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && mask[m] == text[t]))) {
                ++m;
                ++t;
            } else if (m < mask.size() && mask[m] == '*') {
                starM = m++;
                starT = t;
            } else if (starM >= 0) {
                m = starM + 1;
                t = ++starT;
            } else {
                return false;
            }
        }
        while (m < mask.size() && mask[m] == '*')
            ++m;
        return m == mask.size();
    }

    QList<uint> m_glob;
    QList<uint> m_withoutDotStar;
    bool m_hasDotStar = false;
    bool m_matchesAll = false;
};

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

quint32 attributesOf(int folderFd, const dirent *d)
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

bool comesFirst(const FoundEntry &a, const FoundEntry &b)
{
    const bool aDots = a.rawName == "." || a.rawName == "..";
    const bool bDots = b.rawName == "." || b.rawName == "..";
    if (aDots != bDots)
        return aDots;
    const int byName = QString::compare(a.name, b.name, Qt::CaseInsensitive);
    if (byName != 0)
        return byName < 0;
    return a.rawName < b.rawName; // names that differ only in case: a stable order
}

} // namespace

FolderSearch::~FolderSearch()
{
    close();
}

bool FolderSearch::findFirst(const QByteArray &pattern, quint32 attributeMask)
{
    close();
    const qsizetype slash = pattern.lastIndexOf('/');
    QByteArray folder = slash < 0 ? QByteArray(".") : pattern.left(slash);
    if (slash == 0)
        folder = "/";
    const Mask mask(QFile::decodeName(pattern.mid(slash + 1)));

    DIR *dir = opendir(folder.constData());
    if (!dir)
        return false;
    const int fd = dirfd(dir);
    const quint32 passedOver =
        (AttrHidden | AttrSystem | AttrVolumeId | AttrDirectory) & ~attributeMask;
    while (const dirent *d = readdir(dir)) {
        // Decoded for the mask test: a mask is text, and so is what the user sees.
        QString name = QFile::decodeName(d->d_name);
        if (!mask.matches(name))
            continue;
        const quint32 attributes = attributesOf(fd, d);
        if (attributes & passedOver)
            continue;
        m_entries.push_back(
            {QByteArray(d->d_name), withoutControlCharacters(std::move(name)), attributes});
    }
    // Everything is read now: a deep walk keeps no folder open while it descends.
    closedir(dir);
    if (m_entries.empty())
        return false;
    std::sort(m_entries.begin(), m_entries.end(), comesFirst);
    m_folder = folder.startsWith('/') ? folder : childPath(currentFolder(), folder);
    m_index = 0;
    return true;
}

bool FolderSearch::findNext()
{
    if (m_index + 1 >= m_entries.size())
        return false;
    ++m_index;
    return true;
}

void FolderSearch::close()
{
    m_entries.clear();
    m_index = 0;
}

quint32 FolderSearch::attributes() const
{
    const FoundEntry &e = entry();
    const QByteArray path = childPath(m_folder, e.rawName);
    const bool writable = faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) == 0;
    return e.attributes | (writable ? 0u : quint32(AttrReadOnly));
}

} // namespace talvex
