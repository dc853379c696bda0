#include "listing/FolderTree.h"

#include "listing/FolderContents.h"
#include "listing/NameBytes.h"

#include "platform/FolderDescent.h"
#include "platform/FolderSearch.h"
#include "platform/NameText.h"

#include <vector>

namespace talvex {

namespace {

// The file search leaves out folders; the descent visits nothing hidden.
const quint32 kFileSearchMask = MaskNoFolders;
const quint32 kDescentSearchMask = MaskNothingHidden;

// A folder's path as its heading shows it: without a final "/" after a name.
QStringView headingPathOf(QStringView folder)
{
    if (folder.size() >= 2 && folder.endsWith(QLatin1Char('/')) &&
        folder.at(folder.size() - 2) != QLatin1Char('/'))
        return folder.chopped(1);
    return folder;
}

// The walk keeps its own stack instead of recursing, so no depth of folders
// can exhaust the thread's stack; each level is one call of the walk.
class TreeWalk
{
public:
    TreeWalk(RunHost &host, const TreeLineForm &form, TreeLineList &treeLines, const QString &mask)
        : m_host(host), m_form(form), m_lines(treeLines), m_maskText(mask), m_mask(mask),
          m_maskHasSlash(mask.contains(QLatin1Char('/'))), m_bytes(form.namesAsBytes())
    {
    }

    void start(QByteArray folder, bool recurse)
    {
        if (!folder.isEmpty() && !folder.endsWith('/'))
            folder += '/';
        m_shownPath = displayName(folder);
        m_descent.readAheadFolders(kDescentSearchMask);
        if (!m_descent.enterStart(folder)) {
            reportSkip();
            countUpdateAndYield(m_host);
            return;
        }
        reportPartRead();
        listFiles();
        if (!recurse) {
            m_descent.leave();
            countUpdateAndYield(m_host);
            return;
        }
        m_calls.push_back({0, m_shownPath.size()});
        while (!m_calls.empty())
            goOn();
    }

private:
    // What is left of one call once its files are listed: its descent.
    struct Call
    {
        size_t next;           // the next of its folder's entries
        qsizetype shownLength; // m_shownPath of its folder
    };

    // Takes the innermost call on to its next subfolder, or to its end.
    void goOn()
    {
        const auto &items = m_descent.innermost().items();
        while (m_calls.back().next < items.size()) {
            const FolderItem &item = items[m_calls.back().next++];
            if (!passesAttributeMask(item.attributes, kDescentSearchMask))
                continue;
            if (m_host.stopAsked()) {
                endCall(false);
                return;
            }
            const char *rawName = m_descent.innermost().rawName(item);
            if (m_descent.innermost().isDotOrDotDot(item))
                continue;
            if (item.isDirectory() && enterFolder(item, rawName))
                return;
            // A plain file, or a folder that cannot be read or is already on
            // the way down: both searches of its call find nothing.
            countUpdateAndYield(m_host);
        }
        endCall(true);
    }

    bool enterFolder(const FolderItem &item, const char *rawName)
    {
        const qsizetype shownLength = m_shownPath.size();
        m_shownPath.append(m_descent.innermost().name(item)).append(QLatin1Char('/'));
        if (!m_descent.enter(rawName)) {
            reportSkip();
            m_shownPath.truncate(shownLength);
            return false;
        }
        reportPartRead();
        listFiles();
        m_calls.push_back({0, m_shownPath.size()});
        return true;
    }

    void reportSkip()
    {
        m_host.folderSkipped(treeHeadingPath(m_shownPath), m_descent.lastSkip(),
                             m_descent.lastError());
    }

    // A read that failed part-way: the names read so far are listed.
    void reportPartRead()
    {
        if (const int error = m_descent.innermost().error())
            m_host.folderSkipped(treeHeadingPath(m_shownPath), FolderSkip::Unreadable, error);
    }

    void endCall(bool countAndYield)
    {
        m_descent.leave();
        m_calls.pop_back();
        if (!m_calls.empty())
            m_shownPath.truncate(m_calls.back().shownLength);
        if (countAndYield)
            countUpdateAndYield(m_host);
    }

    void listFiles()
    {
        if (m_maskHasSlash) {
            listFilesFromSearch();
            return;
        }
        const FolderRead &read = m_descent.innermost();
        bool headed = false;
        bool perLine = true;
        QString folderLine;
        qint32 count = 0;
        for (const FolderItem &item : read.items()) {
            if (!passesAttributeMask(item.attributes, kFileSearchMask) ||
                !read.nameMatches(item, m_mask))
                continue;
            if (!headed) {
                perLine = startFolder(folderLine);
                headed = true;
            }
            ++count;
            const auto shownName = [&] {
                return m_bytes ? nameAsBytes(read.rawName(item)) : read.name(item);
            };
            if (perLine) {
                // Most names are kept as they are stored, with no string made for them.
                if (!m_bytes && item.rawIsShown)
                    m_lines.appendUtf8(read.rawNameView(item));
                else
                    m_lines.append(shownName());
                if (count % kLinesPassedOnAtOnce == 0)
                    m_host.passOnLines();
            } else {
                appendToFolderLine(folderLine, shownName());
            }
        }
        if (headed && !perLine)
            m_lines.append(folderLine);
        m_host.addNames(count);
    }

    // A mask holding "/" names a folder below this one: the file search goes
    // there, while the descent stays here.
    void listFilesFromSearch()
    {
        FolderSearch search;
        // "./" keeps a mask that begins with "/" below this folder too.
        if (!m_descent.findFirstBelow(search, "./" + nativeName(m_maskText), kFileSearchMask))
            return;
        QString folderLine;
        const bool perLine = startFolder(folderLine);
        qint32 count = 0;
        do {
            ++count;
            const FoundEntry &entry = search.entry();
            const QString name = m_bytes ? nameAsBytes(entry.rawName) : entry.name;
            if (perLine)
                m_lines.append(name);
            else
                appendToFolderLine(folderLine, name);
        } while (search.findNext());
        search.close();
        if (!perLine)
            m_lines.append(folderLine);
        m_host.addNames(count);
    }

    bool startFolder(QString &folderLine)
    {
        m_lines.appendUtf8({});
        // The label is read at every folder: the window's field may change
        // during the run. Encoded in pieces, the heading costs no string of its own.
        const QString label = m_form.headingLabel();
        if (m_bytes)
            m_lines.append(textAsBytes(label + QLatin1Char(' ') + treeHeadingPath(m_shownPath) +
                                       QLatin1String("  ##")));
        else
            m_lines.append({label, u" ", headingPathOf(m_shownPath), u"  ##"});
        const bool perLine = m_form.perLine();
        if (!perLine)
            folderLine = contentsTextStart();
        return perLine;
    }

    static void appendToFolderLine(QString &folderLine, const QString &name)
    {
        folderLine += QLatin1String(" , ");
        folderLine += name;
    }

    RunHost &m_host;
    const TreeLineForm &m_form;
    TreeLineList &m_lines;
    const QString m_maskText;
    const NameMask m_mask;
    const bool m_maskHasSlash;
    const bool m_bytes;
    QString m_shownPath; // the innermost folder, with a final "/"
    FolderDescent m_descent;
    std::vector<Call> m_calls;
};

} // namespace

QString treeHeadingPath(const QString &folder)
{
    const QStringView path = headingPathOf(folder);
    return path.size() == folder.size() ? folder : path.toString();
}

void listFolderTree(RunHost &host, const TreeLineForm &form, TreeLineList &treeLines,
                    const QByteArray &folder, const QString &mask, bool recurse)
{
    TreeWalk(host, form, treeLines, mask).start(folder, recurse);
}

} // namespace talvex
