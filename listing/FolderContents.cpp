/*
 * Produces the folder contents listing, where each folder-list entry gets a heading, the names a
 * filter finds in that folder and a dashed separator. One private builder makes these lines and
 * hands them to a callback in slices. folderContentsLines gathers those slices into one list.
 * runFolderContents walks the window's entries, opening each folder once through a WalkedFolders
 * shared by the whole run. It passes the slices straight to the window and reports counted names
 * to the host. Stop tests and count updates come only between entries, never inside one folder's
 * listing.
 */
#include "listing/FolderContents.h"
#include "listing/ListingTexts.h"
#include "listing/NameBytes.h"

#include "platform/CurrentFolder.h"
#include "platform/FolderSearch.h"
#include "platform/NameText.h"

#include <cerrno>
#include <functional>

namespace talvex {

QString contentsTextStart()
{
    return QStringLiteral("    DER INHALT =  ");
}

namespace {

// `folder`: the folder already open, else nullptr to look it up by `rawName`.
// "./" keeps a filter that begins with "/" below the folder, as the path does.
void folderContentsSlices(const QString &entryText, const QByteArray &rawName,
                          const FolderRead *folder, const QString &folderLabel,
                          const QString &filter, bool perLine, qint32 &nameCount, bool listNames,
                          bool namesAsBytes,
                          const std::function<void(const QStringList &)> &deliver)
{
    QStringList lines{namesAsBytes ? textAsBytes(folderLabel) + nameAsBytes(namePart(rawName)) +
                                         QLatin1String(" /")
                                   : folderLabel + namePart(entryText) + QLatin1String(" /")};
    // In one-line form every name is appended to this one string; in per-line form it is reset for
    // each name and serves as that name's line.
    QString contents = contentsTextStart();
    FolderSearch search;
    // With listNames false no search is made, so the result is the heading, then an empty contents
    // line in one-line form only, then the separator.
    const bool found =
        listNames &&
        (folder ? search.findFirstIn(*folder, "./" + nativeName(filter), MaskEverything)
                : search.findFirst(rawName + '/' + nativeName(filter), MaskEverything));
    if (found) {
        do {
            const FoundEntry &e = search.entry();
            // A continue inside a do-while jumps to the findNext() test, so skipping "." and ".."
            // still moves the search on.
            if (isDotOrDotDot(e.rawName.constData()))
                continue;
            contents += QLatin1String(" , ");
            if (perLine)
                contents = QStringLiteral("       ");
            if (e.isDirectory())
                contents += QLatin1Char('#');
            contents += namesAsBytes ? nameAsBytes(e.rawName) : e.name;
            if (perLine) {
                lines.append(contents);
                // The heading counts toward the first slice: the heading plus 4095 names make 4096
                // lines, and these go out before any separator.
                if (lines.size() >= kLinesPassedOnAtOnce) {
                    deliver(lines);
                    lines.clear();
                }
            }
            // The count is only added to, never reset, so it holds whatever the caller had plus
            // this folder's names.
            ++nameCount;
        } while (search.findNext());
        search.close();
    }
    if (!perLine)
        lines.append(contents + QLatin1String("\n\r"));
    lines.append(QString(111, QLatin1Char('-')));
    // The last slice always holds at least the separator, so something is delivered even when the
    // folder gave no names.
    deliver(lines);
}

} // namespace

QStringList folderContentsLines(const QString &entryText, const QByteArray &rawName,
                                const QString &folderLabel, const QString &filter, bool perLine,
                                qint32 &nameCount, bool listNames, bool namesAsBytes)
{
    QStringList all;
    // Passing nullptr makes the builder look the folder up by rawName. The slices are appended in
    // the order they arrive.
    folderContentsSlices(entryText, rawName, nullptr, folderLabel, filter, perLine, nameCount,
                         listNames, namesAsBytes,
                         [&all](const QStringList &lines) { all += lines; });
    return all;
}

bool runFolderContents(RunHost &host, ContentsWindow &window)
{
    WalkedFolders walked;
    const int n = window.entryCount();
    // The loop starts at 1 because entry 0 is the volume root. n is read once, so entries added
    // during a yield are not reached.
    for (int i = 1; i < n; ++i) {
        const QString text = window.entryText(i);
        // An entry with an empty name part lists nothing, but it still gets the stop test and the
        // yield below.
        if (!namePart(text).isEmpty()) {
            const QByteArray rawName = window.entryRawName(i);
            int error = 0;
            // Opened once: looking up a long path twice a folder cost a tenth
            // of a run of a million names.
            FolderRead folder;
            const FolderSkip skip = walked.admitPath(rawName, folder, &error);
            // The open folder's own path components are looked for below it,
            // where they are rarely found: nothing to tell of.
            if (skip != FolderSkip::None && error != ENOENT && error != ENOTDIR)
                host.folderSkipped(displayName(childPath(currentFolder(), rawName)), skip, error);
            // Names are counted locally and handed over through addNames, because the shared count
            // changes only through the host.
            qint32 counted = 0;
            folderContentsSlices(text, rawName, &folder, window.folderLabel(), window.filter(),
                                 window.perLine(), counted,
                                 skip == FolderSkip::None || skip == FolderSkip::Unreadable,
                                 window.namesAsBytes(),
                                 [&window](const QStringList &lines) { window.addLines(lines); });
            host.addNames(counted);
        }
        if (host.stopAsked()) {
            // The stop lines follow the lines of the entry just finished.
            window.addLines(contentsStopLines());
            return true;
        }
        countUpdateAndYield(host);
    }
    return false;
}

} // namespace talvex
