#include "listing/FolderTree.h"

#include "listing/FolderContents.h"

#include "platform/FolderRead.h"
#include "platform/FolderSearch.h"
#include "platform/NameText.h"

#include <fcntl.h>
#include <vector>

namespace talvex {

namespace {

const int kAskAboveLines = 16000;
const qint32 kNoticeAboveNames = 60000;
// Past this depth a folder is closed once read and its subfolders are opened
// by their whole path, so a very deep tree cannot use up the descriptors.
const size_t kOpenFolderDepth = 128;

const quint32 kFileSearchMask = 47;    // everything but folders
const quint32 kDescentSearchMask = 16; // no hidden entries

class TreeWalk
{
public:
    TreeWalk(RunHost &host, const TreeLineForm &form, QStringList &treeLines, const QString &mask)
        : m_host(host), m_form(form), m_lines(treeLines), m_maskText(mask), m_mask(mask),
          m_maskHasSlash(mask.contains(QLatin1Char('/')))
    {
    }

    void start(QByteArray folder, bool recurse)
    {
        if (!folder.isEmpty() && !folder.endsWith('/'))
            folder += '/';
        m_rawPath = folder;
        m_shownPath = displayName(folder);
        visit(AT_FDCWD, folder.isEmpty() ? "." : folder.constData(), recurse);
    }

private:
    struct Visited
    {
        dev_t device;
        ino_t inode;
    };

    // One call of the walk. m_rawPath and m_shownPath hold the folder with a final "/".
    void visit(int at, const char *openPath, bool recurse)
    {
        FolderRead read;
        if (read.read(at, openPath) && !onDescentPath(read)) {
            m_descentPath.push_back({read.device(), read.inode()});
            if (m_descentPath.size() > kOpenFolderDepth)
                read.close();
            listFiles(read);
            const bool stopped = recurse && !descend(read);
            m_descentPath.pop_back();
            if (stopped)
                return;
        }
        countUpdateAndYield(m_host);
    }

    bool onDescentPath(const FolderRead &read) const
    {
        for (const Visited &v : m_descentPath) {
            if (v.device == read.device() && v.inode == read.inode())
                return true;
        }
        return false;
    }

    void listFiles(const FolderRead &read)
    {
        if (m_maskHasSlash) {
            listFilesFromSearch();
            return;
        }
        bool headed = false;
        bool perLine = true;
        QString folderLine;
        qint32 &count = m_host.nameCount();
        for (const FolderItem &item : read.items()) {
            if (!passesAttributeMask(item.attributes, kFileSearchMask) ||
                !read.nameMatches(item, m_mask))
                continue;
            if (!headed) {
                perLine = startFolder(folderLine);
                headed = true;
            }
            ++count;
            if (perLine)
                m_lines.append(item.name);
            else
                appendToFolderLine(folderLine, item.name);
        }
        if (headed && !perLine)
            m_lines.append(folderLine);
    }

    // A mask holding "/" names a folder below this one: the file search goes
    // there, while the descent stays here.
    void listFilesFromSearch()
    {
        FolderSearch search;
        if (!search.findFirst(m_rawPath + nativeName(m_maskText), kFileSearchMask))
            return;
        QString folderLine;
        const bool perLine = startFolder(folderLine);
        do {
            ++m_host.nameCount();
            if (perLine)
                m_lines.append(search.entry().name);
            else
                appendToFolderLine(folderLine, search.entry().name);
        } while (search.findNext());
        search.close();
        if (!perLine)
            m_lines.append(folderLine);
    }

    bool startFolder(QString &folderLine)
    {
        m_lines.append(QString());
        m_lines.append(m_form.headingLabel() + QLatin1Char(' ') + treeHeadingPath(m_shownPath) +
                       QLatin1String("  ##"));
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

    // False when a stop ended the descent.
    bool descend(const FolderRead &read)
    {
        const qsizetype rawLength = m_rawPath.size();
        const qsizetype shownLength = m_shownPath.size();
        for (const FolderItem &item : read.items()) {
            if (!passesAttributeMask(item.attributes, kDescentSearchMask))
                continue;
            if (m_host.stopState() > 0)
                return false;
            const char *rawName = read.rawName(item);
            if (isDotOrDotDot(rawName))
                continue;
            if (!item.isDirectory()) {
                // A plain file: both searches of its call find nothing.
                countUpdateAndYield(m_host);
                continue;
            }
            m_rawPath.append(rawName).append('/');
            m_shownPath.append(item.name).append(QLatin1Char('/'));
            if (read.fd() >= 0)
                visit(read.fd(), rawName, true);
            else
                visit(AT_FDCWD, m_rawPath.constData(), true);
            m_rawPath.truncate(rawLength);
            m_shownPath.truncate(shownLength);
        }
        return true;
    }

    RunHost &m_host;
    const TreeLineForm &m_form;
    QStringList &m_lines;
    const QString m_maskText;
    const NameMask m_mask;
    const bool m_maskHasSlash;
    QByteArray m_rawPath;
    QString m_shownPath;
    std::vector<Visited> m_descentPath;
};

} // namespace

QString treeWarningText()
{
    return QStringLiteral(
        "Achtung !\r\n\r\nFalls Sie ein Hauptordner oder ein Laufwerk\r\nausgewählt haben, "
        "können leicht über \r\n40 000 Dateinamen eingelesen werden.\r\n\r\nDiese Funktion kann "
        "in wenigen Fällen\r\ndas Windowssystem lahmlegen.\r\n\r\nSpeichern Sie die  Daten  "
        "falls  Sie  gleichzeitig\r\nnoch andere Programmanwendungen benutzen.\r\n\r\n\r\n       "
        "KLICK   AUF   OK  FÜR WEITER ");
}

std::optional<QString> manyLinesQuestion(int windowLineCount)
{
    if (windowLineCount <= kAskAboveLines)
        return std::nullopt;
    return QStringLiteral("Achtung Sie haben noch\r\n") + QString::number(windowLineCount) +
           QStringLiteral("\r\nZeilen im Fenster. \r\n\r\nSoll ich den Fensterinhalt besser  "
                          "löschen.");
}

std::optional<QString> manyNamesNotice(qint32 nameCount)
{
    if (nameCount <= kNoticeAboveNames)
        return std::nullopt;
    return QStringLiteral("Achtung es wurden ") + QString::number(nameCount) +
           QStringLiteral(" Namen eingelesen\r\ndie Anzeige kann sich je nach "
                          "Rechnerleistung\r\nbis zu 1 Minute verzögern.\r\n\r\nKlicken Sie "
                          "auf          OK ");
}

QStringList treeWaitNotice()
{
    QStringList lines{QStringLiteral("     - LESE -     BITTE WARTEN ")};
    for (int i = 0; i < 10; ++i)
        lines.append(QStringLiteral(" "));
    lines.append(QStringLiteral("       KLICKEN SIE AUF DAS GRÜNE FELD "));
    lines.append(QStringLiteral(" FALLS SIE DEN VORGANG ABBRECHEN WOLLEN "));
    return lines;
}

QStringList treeClosingLines(qint32 stopState)
{
    QStringList lines{QString()};
    if (stopState == StoppedByUser)
        lines.append(QStringLiteral("---  Benutzer hat Vorgang abgebrochen  ---"));
    else if (stopState == StoppedByWatchdog)
        lines.append(QStringLiteral("---  Programmkontrolle hat Vorgang abgebrochen  ---"));
    return lines;
}

QString treeHeadingPath(const QString &folder)
{
    if (folder.size() >= 2 && folder.endsWith(QLatin1Char('/')) &&
        folder.at(folder.size() - 2) != QLatin1Char('/'))
        return folder.chopped(1);
    return folder;
}

void listFolderTree(RunHost &host, const TreeLineForm &form, QStringList &treeLines,
                    const QByteArray &folder, const QString &mask, bool recurse)
{
    TreeWalk(host, form, treeLines, mask).start(folder, recurse);
}

} // namespace talvex
