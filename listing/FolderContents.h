#pragma once

#include "listing/RunControl.h"

#include <QByteArray>
#include <QStringList>

namespace talvex {

// What the folder contents run reads from the window and where its lines
// go. Everything is read afresh for each folder-list entry, so a change made
// during a yield counts from the next entry on.
class ContentsWindow
{
public:
    virtual ~ContentsWindow() = default;
    virtual int entryCount() const = 0;
    // The folder list's entry as the listings read it; an index past the end
    // of the list as it is now is an error that ends the run.
    virtual QString entryText(int index) const = 0;
    // The same entry's name in the file system's bytes.
    virtual QByteArray entryRawName(int index) const = 0;
    virtual QString filter() const = 0;
    virtual QString folderLabel() const = 0;
    virtual bool perLine() const = 0;
    // Lines for a reader of bytes: names as the file system holds them.
    virtual bool namesAsBytes() const { return false; }
    virtual void addLines(const QStringList &lines) = 0;
};

// The start of a folder's names in the one-line form; the tree listing's
// one-line form begins the same way.
QString contentsTextStart();

// The lines of one folder-list entry: heading, names found by the filter in
// the folder of that name below the current folder, separator. Raises
// `nameCount` once per name. Without `listNames` the folder is not read:
// heading and separator alone, as for a folder that cannot be read.
QStringList folderContentsLines(const QString &entryText, const QByteArray &rawName,
                                const QString &folderLabel, const QString &filter, bool perLine,
                                qint32 &nameCount, bool listNames = true,
                                bool namesAsBytes = false);

// The entries of the folder list from index 1 on, each followed by the stop
// test, the count update and a yield. Each folder is listed at most once a
// run, and a kernel file system (/proc, /sys...) below the current folder is
// not read. True when a stop ended the run; then
// the stop line has been added.
bool runFolderContents(RunHost &host, ContentsWindow &window);

} // namespace talvex
