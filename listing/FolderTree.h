#pragma once

#include "listing/RunControl.h"
#include "listing/TreeLines.h"

#include <QByteArray>
#include <QStringList>

namespace talvex {

// What the tree walk reads from the window, afresh at every folder with a match.
class TreeLineForm
{
public:
    virtual ~TreeLineForm() = default;
    virtual bool perLine() const = 0;         // one name per line, else one line per folder
    virtual QString headingLabel() const = 0; // written in front of each folder's path
    // Lines for a reader of bytes: names as the file system holds them.
    virtual bool namesAsBytes() const { return false; }
};

// The path a folder heading shows: the folder without its final "/", except
// for the root (or a "/" after another one).
QString treeHeadingPath(const QString &folder);

// The walk of one folder tree call: the folder's matching files (folders
// left out, hidden files included) under a heading in `treeLines`, then,
// with `recurse`, every entry that is not hidden, depth first. Each visited
// entry ends with a count update and a yield; a stop is seen before each
// entry of a folder's descent. Names are read as bytes and shown decoded,
// control characters as "?". A folder this walk has listed already (a
// symbolic-link loop, or a second way to the same folder) and a kernel file
// system reached from another file system are visited but not entered; the
// host is told of those and of folders that cannot be read.
void listFolderTree(RunHost &host, const TreeLineForm &form, TreeLineList &treeLines,
                    const QByteArray &folder, const QString &mask, bool recurse);

} // namespace talvex
