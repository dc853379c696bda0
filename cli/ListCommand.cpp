/*
 * Runs one command-line listing: runListing makes the asked-for folder current, then writes its
 * folder names, its contents listing or a tree (plain or as a catalogue) through a LineWriter,
 * while the ListHost carries progress, yields and the stop state. Small adapters turn ListOptions
 * into the window-side interfaces the listing code expects (ContentsWindow, TreeLineForm,
 * CatalogueOutput); they hold references only, so the options, entries and writer must outlive
 * them. The exit code is chosen in a fixed order: an output write error comes first, then a stop,
 * then a folder left unread.
 */
#include "cli/ListCommand.h"

#include "cli/LineWriter.h"
#include "cli/ListHost.h"
#include "listing/CatalogueTexts.h"
#include "listing/FolderContents.h"
#include "listing/FolderList.h"
#include "listing/FolderNames.h"
#include "listing/FolderTree.h"
#include "listing/ListingTexts.h"
#include "listing/NameBytes.h"
#include "platform/CurrentFolder.h"
#include "platform/Failure.h"
#include "platform/NameText.h"
#include "platform/Volumes.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace talvex {

namespace {

void printError(const QString &message)
{
    // Each message gets the program's prefix and a newline and goes to standard error as UTF-8 in
    // a single fputs call.
    std::fputs(("talvex-list: " + message + "\n").toUtf8().constData(), stderr);
}

// The fixed folder list of one run: nothing rebuilds it while the run is under way.
class ContentsToOutput : public ContentsWindow
{
public:
    // Only references are kept, so the entry vector and the options must outlive the window; in
    // listContents both outlive the call that uses it.
    ContentsToOutput(const std::vector<FolderListEntry> &entries, const ListOptions &options,
                     LineWriter &out)
        : m_entries(entries), m_options(options), m_out(out)
    {
    }
    int entryCount() const override { return int(m_entries.size()); }
    QString entryText(int index) const override { return m_entries[size_t(index)].text; }
    QByteArray entryRawName(int index) const override
    {
        // The raw name comes from the entry's stored path rather than from its shown text.
        return namePart(m_entries[size_t(index)].path);
    }
    QString filter() const override { return m_options.filter; }
    QString folderLabel() const override { return m_options.label; }
    bool perLine() const override { return m_options.perLine; }
    bool namesAsBytes() const override { return m_options.nulEnds; }
    void addLines(const QStringList &lines) override { m_out.lines(lines); }

private:
    const std::vector<FolderListEntry> &m_entries;
    const ListOptions &m_options;
    LineWriter &m_out;
};

class TreeFormFromOptions : public TreeLineForm
{
public:
    explicit TreeFormFromOptions(const ListOptions &options) : m_options(options) {}
    bool perLine() const override { return m_options.perLine; }
    QString headingLabel() const override { return m_options.label; }
    bool namesAsBytes() const override { return m_options.nulEnds; }

private:
    const ListOptions &m_options;
};

// The folder is made current, as opening it in the folder list does: the
// contents listing's patterns are relative to it. Its path is then the
// system's own, as the window shows it.
bool openFolder(const ListOptions &options, QByteArray &opened)
{
    QString reason;
    // An empty folder skips the change and lists whatever folder is already current; a failed
    // change prints the reason and ends the run before anything is written to the output.
    if (!options.folder.isEmpty() && !setCurrentFolder(options.folder, &reason)) {
        printError(QStringLiteral("Der Ordner „%1“ kann nicht geöffnet werden: %2")
                       .arg(displayName(options.folder), reason));
        return false;
    }
    // The path is read back from the system after the change, so `opened` is the system's path for
    // the folder rather than the argument as it was typed.
    opened = currentFolder();
    const QString shown = options.folder.isEmpty() ? QStringLiteral("(aktueller Ordner)")
                                                   : displayName(options.folder);
    if (opened.isEmpty()) {
        printError(QStringLiteral("Der Ordner „%1“ kann nicht gelesen werden: %2")
                       .arg(shown, systemReason(errno)));
        return false;
    }
    // Opening "." checks that the current folder can be read, not only entered; the descriptor is
    // closed at once because only the check is needed.
    const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        printError(QStringLiteral("Der Ordner „%1“ kann nicht gelesen werden: %2")
                       .arg(displayName(opened), systemReason(errno)));
        return false;
    }
    ::close(fd);
    return true;
}

bool listContents(const ListOptions &options, const std::vector<FolderListEntry> &entries,
                  LineWriter &out, ListHost &host)
{
    // The header lines go out before the window runs, so they come before everything
    // runFolderContents adds.
    out.lines(contentsHeaderLines());
    ContentsToOutput window(entries, options, out);
    // runListing takes this result as whether the run was stopped.
    return runFolderContents(host, window);
}

bool listTree(const ListOptions &options, const QByteArray &folder, LineWriter &out, ListHost &host)
{
    TreeLineList treeLines;
    // While draining is on, each yield moves the lines gathered so far to the output, so a long
    // tree is written as it is found; draining is switched off again before the local list goes
    // out of scope.
    host.drainAtYields(&treeLines);
    listFolderTree(host, TreeFormFromOptions(options), treeLines, folder, options.filter, true);
    host.drainAtYields(nullptr);
    // Whatever the walk added after its last yield is written here.
    writeTreeLines(treeLines, out);
    host.endProgress();
    const Stop stop = host.stopState();
    // The closing lines depend on how the run ended.
    out.lines(treeClosingLines(stop));
    // Any state other than None counts as stopped, including ByUser, which ListHost also sets when
    // the output can no longer be written.
    return stop != Stop::None;
}

// The catalogue's bytes go through the listing's own writer: one buffer, and
// a write that fails stops the walk as it stops a tree run.
class CatalogueToOutput : public CatalogueOutput
{
public:
    explicit CatalogueToOutput(LineWriter &out) : m_out(out) {}
    // A failed write is kept in the LineWriter, where the host's stop test sees it and ends the
    // walk.
    void write(QByteArrayView bytes) override { m_out.bytes(bytes); }

private:
    LineWriter &m_out;
};

// The fields shared with the plain tree come from the top-level options and override the same
// fields in options.catalogue, so both forms of a tree agree on filter, label, line form and NUL
// ends.
CatalogueOptions catalogueOptions(const ListOptions &options)
{
    CatalogueOptions catalogue = options.catalogue;
    catalogue.filter = options.filter;
    catalogue.label = options.label;
    catalogue.perLine = options.perLine;
    catalogue.namesAsBytes = options.nulEnds;
    return catalogue;
}

bool listCatalogue(const CatalogueOptions &options, CatalogueWriter &writer,
                   const QByteArray &folder, ListHost &host)
{
    // The catalogue writes its own closing itself; unlike listTree, no closing lines are added
    // here.
    const Stop stop = writeCatalogue(host, options, folder, writer);
    host.endProgress();
    return stop != Stop::None;
}

} // namespace

int writeListText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // A nonzero result from writeFully is taken as the system error number.
    if (const int error = writeFully(STDOUT_FILENO, bytes.constData(), size_t(bytes.size()))) {
        printError(QStringLiteral("Die Ausgabe kann nicht geschrieben werden: %1")
                       .arg(systemReason(error)));
        return ExitFailed;
    }
    return ExitDone;
}

int runListing(const ListOptions &options, LineWriter &out, ListHost &host)
{
    const CatalogueOptions catalogue = catalogueOptions(options);
    CatalogueToOutput catalogueOut(out);
    // The writer is declared after catalogueOut, so it is destroyed first and never outlives the
    // output it writes to.
    std::unique_ptr<CatalogueWriter> writer;
    if (options.asCatalogue)
        writer = makeCatalogueWriter(catalogue, catalogueOut);
    QByteArray folder;
    if (!openFolder(options, folder))
        return ExitFailed;
    // Only names and contents read the folder list; a tree starts from the
    // folder alone.
    const auto entries = [&folder] { return folderListEntries(folder, volumeRootOf(folder)); };
    // The names listing does no walk, so for it `stopped` stays false.
    bool stopped = false;
    switch (options.listing) {
    case Listing::Names: {
        QStringList texts;
        // entries() reads the folder list only here and for contents; with NUL ends each name is
        // taken as bytes from its path, otherwise the entry's shown text is used.
        for (const FolderListEntry &entry : entries())
            texts.append(options.nulEnds ? nameAsBytes(entry.path) : entry.text);
        out.lines(folderNameLines(texts));
        break;
    }
    case Listing::Contents:
        stopped = listContents(options, entries(), out, host);
        break;
    case Listing::Tree:
        // A catalogue writer exists only when asCatalogue is set, so its presence picks the
        // catalogue form of the tree.
        stopped = writer ? listCatalogue(catalogue, *writer, folder, host)
                         : listTree(options, folder, out, host);
        break;
    }
    // The flush comes before the error check, so a failure on the last buffered bytes still
    // counts.
    out.flush();
    if (out.error() != 0) {
        printError(QStringLiteral("Die Ausgabe kann nicht geschrieben werden: %1")
                       .arg(systemReason(out.error())));
        return ExitFailed;
    }
    if (stopped)
        return ExitStopped;
    // An unread folder makes a run that wrote its whole listing still end with exit code 1.
    return host.somethingUnread() ? ExitFailed : ExitDone;
}

} // namespace talvex
