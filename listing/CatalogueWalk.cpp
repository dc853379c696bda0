#include "listing/Catalogue.h"

#include "listing/CatalogueBuffer.h"
#include "listing/FolderTree.h"

#include "platform/CurrentFolder.h"
#include "platform/FileStatus.h"
#include "platform/FolderDescent.h"
#include "platform/NameText.h"

#include <vector>

namespace talvex {

namespace {

// The same entries as the tree listing: files of any kind, hidden ones too;
// no hidden folder is entered.
const quint32 kFileSearchMask = MaskNoFolders;
const quint32 kDescentSearchMask = MaskNothingHidden;

// A modification time as the local clock showed it, with its offset. The
// offset is asked of the C library once for each day that holds no change
// of it: the files of one folder are mostly of a few days.
class LocalTimes
{
public:
    QDateTime at(qint64 seconds)
    {
        if (seconds < m_from || seconds >= m_to)
            learnDayOf(seconds);
        return QDateTime::fromSecsSinceEpoch(seconds, Qt::OffsetFromUTC, m_offset);
    }

private:
    void learnDayOf(qint64 seconds)
    {
        const qint64 from = seconds - ((seconds % 86400) + 86400) % 86400;
        const int offset = localUtcOffset(from);
        m_offset = localUtcOffset(seconds);
        if (offset == m_offset && localUtcOffset(from + 86399) == offset) {
            m_from = from;
            m_to = from + 86400;
        } else {
            m_from = seconds;
            m_to = seconds + 1;
        }
    }

    qint64 m_from = 0;
    qint64 m_to = 0;
    int m_offset = 0;
};

// Like the tree walk: its own stack instead of recursion, each level one
// folder on the way down, its files handed over before any subfolder.
class CatalogueWalk
{
public:
    CatalogueWalk(RunHost &host, const CatalogueOptions &options, CatalogueWriter &writer)
        : m_host(host), m_options(options), m_writer(writer), m_mask(options.filter),
          m_needSize(options.summary ||
                     (options.format != CatalogueFormat::Text && (options.columns & ColumnSize))),
          m_needDate(options.format != CatalogueFormat::Text && (options.columns & ColumnDate))
    {
        for (const QString &exclude : options.excludes)
            m_excludes.emplace_back(exclude);
    }

    Stop run(QByteArray folder)
    {
        if (!folder.isEmpty() && !folder.endsWith('/'))
            folder += '/';
        m_writer.begin(startOf(folder));
        m_shownPath = displayName(folder);
        readAheadBelow(0);
        if (!m_descent.enterStart(folder)) {
            reportSkip(m_options.relative ? QStringLiteral(".") : treeHeadingPath(m_shownPath));
            countUpdateAndYield(m_host);
        } else {
            m_startDevice = m_descent.innermost().device();
            entered(folder.size() > 1 ? folder.chopped(1) : folder, treeHeadingPath(m_shownPath));
            while (!m_levels.empty())
                goOn();
        }
        const Stop stop = m_host.stopState();
        m_writer.end(m_total, stop);
        return stop;
    }

private:
    struct Level
    {
        size_t next; // the next of its folder's entries
        qsizetype shownLength;
        qsizetype rawLength;
        qsizetype relativeLength;
        CatalogueTotals own;
        CatalogueTotals all;
    };

    static CatalogueStart startOf(const QByteArray &folder)
    {
        CatalogueStart start;
        start.rawPath = folder.size() > 1 ? folder.chopped(1) : folder;
        if (!start.rawPath.startsWith('/'))
            start.rawPath = childPath(currentFolder(), start.rawPath);
        start.path = displayName(start.rawPath);
        const QDateTime now = QDateTime::currentDateTime();
        start.made = now.toOffsetFromUtc(now.offsetFromUtc());
        return start;
    }

    // The folder the descent just entered: its heading, then its files.
    void entered(QByteArrayView rawName, const QString &name)
    {
        reportPartRead();
        CatalogueFolder folder;
        folder.rawPath = m_rawPath;
        folder.path = shownFolderPath();
        folder.rawName = rawName;
        folder.name = name;
        folder.depth = int(m_levels.size());
        m_writer.enterFolder(folder);
        m_levels.push_back(
            {0, m_shownPath.size(), m_rawPath.size(), m_relativePath.size(), {}, {}});
        listFiles();
    }

    QString shownFolderPath() const
    {
        if (!m_options.relative)
            return treeHeadingPath(m_shownPath);
        return m_relativePath.isEmpty() ? QStringLiteral(".") : m_relativePath.chopped(1);
    }

    // Takes the innermost folder on to its next subfolder, or to its end.
    void goOn()
    {
        const auto &items = m_descent.innermost().items();
        while (m_levels.back().next < items.size()) {
            const FolderItem &item = items[m_levels.back().next++];
            if (!passesAttributeMask(item.attributes, kDescentSearchMask))
                continue;
            if (m_host.stopAsked()) {
                while (!m_levels.empty())
                    leave();
                return;
            }
            const char *rawName = m_descent.innermost().rawName(item);
            if (m_descent.innermost().isDotOrDotDot(item))
                continue;
            if (item.isDirectory() && enterSubfolder(item, rawName))
                return;
            countUpdateAndYield(m_host);
        }
        leave();
        countUpdateAndYield(m_host);
    }

    bool enterSubfolder(const FolderItem &item, const char *rawName)
    {
        if (m_options.maxDepth >= 0 && qsizetype(m_levels.size()) > m_options.maxDepth)
            return false;
        if (isExcluded(item))
            return false;
        // Taken before the descent moves on: the item belongs to this folder's read.
        const QString name = m_descent.innermost().name(item);
        const qsizetype shownLength = m_shownPath.size();
        m_shownPath.append(name).append(QLatin1Char('/'));
        const QString shown =
            m_options.relative ? m_relativePath + name : treeHeadingPath(m_shownPath);
        if (!onStartFileSystem(rawName, shown) || !enter(rawName, shown)) {
            m_shownPath.truncate(shownLength);
            return false;
        }
        if (!m_rawPath.isEmpty())
            m_rawPath += '/';
        m_rawPath += rawName;
        m_relativePath.append(name).append(QLatin1Char('/'));
        entered(rawName, name);
        return true;
    }

    // With --one-file-system a folder on another device is passed by before
    // a single entry of it is read: below a mount point may lie a whole disk.
    bool onStartFileSystem(const char *rawName, const QString &shown)
    {
        if (!m_options.oneFileSystem)
            return true;
        const std::optional<dev_t> device = entryDevice(m_descent.innermost().fd(), rawName);
        if (!device || *device == m_startDevice)
            return true; // an unreadable folder is the descent's to report
        m_host.folderSkipped(shown, FolderSkip::OtherFileSystem, 0);
        return false;
    }

    // The folders read ahead are those the walk will enter: none hidden, and
    // none below the depth limit, where reading them would be for nothing.
    void readAheadBelow(qsizetype depth)
    {
        const bool last = m_options.maxDepth >= 0 && depth >= m_options.maxDepth;
        m_descent.readAheadFolders(last ? 0 : kDescentSearchMask);
    }

    bool enter(const char *rawName, const QString &shown)
    {
        readAheadBelow(qsizetype(m_levels.size()));
        if (m_descent.enter(rawName))
            return true;
        reportSkip(shown);
        return false;
    }

    bool isExcluded(const FolderItem &item) const
    {
        const FolderRead &read = m_descent.innermost();
        for (const NameMask &exclude : m_excludes) {
            if (read.nameMatches(item, exclude))
                return true;
        }
        return false;
    }

    void leave()
    {
        const Level done = m_levels.back();
        m_levels.pop_back();
        m_descent.leave();
        m_writer.leaveFolder(done.own, done.all);
        if (m_levels.empty()) {
            m_total = done.all;
            return;
        }
        Level &parent = m_levels.back();
        parent.all.folders += 1 + done.all.folders;
        parent.all.files += done.all.files;
        parent.all.bytes += done.all.bytes;
        m_shownPath.truncate(parent.shownLength);
        m_rawPath.truncate(parent.rawLength);
        m_relativePath.truncate(parent.relativeLength);
    }

    void listFiles()
    {
        const FolderRead &read = m_descent.innermost();
        Level &level = m_levels.back();
        qint32 count = 0;
        CatalogueFile file;
        for (const FolderItem &item : read.items()) {
            if (!passesAttributeMask(item.attributes, kFileSearchMask) ||
                !read.nameMatches(item, m_mask) || isExcluded(item))
                continue;
            file.rawName = QByteArrayView(read.rawName(item));
            file.name = read.name(item);
            file.nameIsUtf8 = isValidUtf8(file.rawName);
            if (m_needSize || m_needDate)
                askFile(read.fd(), read.rawName(item), file);
            ++count;
            ++level.own.files;
            if (file.size > 0)
                level.own.bytes += file.size;
            m_writer.file(file);
        }
        level.all = level.own;
        m_host.addNames(count);
    }

    // A link is followed; a link that leads nowhere gives its own values.
    void askFile(int at, const char *rawName, CatalogueFile &file)
    {
        const FileStatus status = fileStatus(at, rawName);
        file.size = status.size;
        file.modified = status.known && m_needDate ? m_times.at(status.modified) : QDateTime();
    }

    void reportSkip(const QString &shown)
    {
        m_host.folderSkipped(shown, m_descent.lastSkip(), m_descent.lastError());
    }

    // A read that failed part-way: the names read so far are listed.
    void reportPartRead()
    {
        if (const int error = m_descent.innermost().error())
            m_host.folderSkipped(shownFolderPath(), FolderSkip::Unreadable, error);
    }

    RunHost &m_host;
    const CatalogueOptions &m_options;
    CatalogueWriter &m_writer;
    const NameMask m_mask;
    std::vector<NameMask> m_excludes;
    const bool m_needSize;
    const bool m_needDate;
    FolderDescent m_descent;
    std::vector<Level> m_levels;
    QString m_shownPath;    // the innermost folder as the tree listing shows it, with a final "/"
    QByteArray m_rawPath;   // the innermost folder below the start, no final "/"
    QString m_relativePath; // the same for display, with a final "/"
    dev_t m_startDevice = 0;
    CatalogueTotals m_total;
    LocalTimes m_times;
};

} // namespace

std::unique_ptr<CatalogueWriter> makeCatalogueWriter(const CatalogueOptions &options,
                                                     CatalogueOutput &out)
{
    switch (options.format) {
    case CatalogueFormat::Text:
        return makeTextCatalogue(options, out);
    case CatalogueFormat::Csv:
        return makeCsvCatalogue(options, out);
    case CatalogueFormat::Json:
        return makeJsonCatalogue(options, out);
    case CatalogueFormat::Markdown:
        return makeMarkdownCatalogue(options, out);
    case CatalogueFormat::Html:
        return makeHtmlCatalogue(options, out);
    }
    return nullptr;
}

Stop writeCatalogue(RunHost &host, const CatalogueOptions &options, const QByteArray &folder,
                    CatalogueWriter &writer)
{
    return CatalogueWalk(host, options, writer).run(folder);
}

} // namespace talvex
