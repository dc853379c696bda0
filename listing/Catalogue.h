#pragma once

#include "listing/RunControl.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace talvex {

// A catalogue: the folder tree with its files' sizes and dates, in a format a
// program or a person reads beside the window's listings. It is written while
// the walk goes on, so its memory does not grow with the tree.

enum class CatalogueFormat { Text, Csv, Json, Html, Markdown };

enum CatalogueColumn : quint32 {
    ColumnSize = 1,
    ColumnDate = 2,
};

struct CatalogueOptions
{
    CatalogueFormat format = CatalogueFormat::Text;
    QString filter = QStringLiteral("*"); // the files listed, by the filter's mask rule
    QStringList excludes;       // a matching folder is not entered, a matching file not listed
    int maxDepth = -1;          // -1: no limit; 0: the start folder's own files only
    bool oneFileSystem = false; // folders on another mounted file system are not entered
    bool relative = false;      // headings and paths relative to the start folder
    quint32 columns = ColumnSize | ColumnDate;
    bool summary = false; // folders, files and bytes at the end
    // The text format's lines are the tree listing's: these are its settings.
    QString label = QStringLiteral("Ordnername=   ");
    bool perLine = true;
    // For a reader of bytes (talvex-list --null): names as the file system
    // holds them, each line ended by NUL instead of a line feed.
    bool namesAsBytes = false;
};

// The folder the catalogue starts from and when it was made.
struct CatalogueStart
{
    QByteArray rawPath; // absolute, the file system's bytes
    QString path;       // for display
    QDateTime made;     // local time, with its offset
};

// A folder as the walk enters it.
struct CatalogueFolder
{
    QByteArray rawPath;     // relative to the start folder ("" for the start itself)
    QString path;           // for display: relative ("." the start) or absolute, as asked
    QByteArrayView rawName; // its name in its parent; the start folder: its path
    QString name;           // for display, control characters shown as "?"
    int depth = 0;          // 0: the start folder
};

// A listed file.
struct CatalogueFile
{
    QByteArrayView rawName; // the file system's bytes, valid only during the call
    QString name;           // for display, control characters shown as "?"
    bool nameIsUtf8 = true; // false: the bytes are not valid UTF-8 and `name` cannot give them back
    qint64 size = -1;       // bytes; -1 when the file could not be asked
    QDateTime modified;     // local time with its offset; invalid when unknown
};

// In a folder's `all` and in the end's total, `folders` counts the folders
// entered below it, not the folder itself.
struct CatalogueTotals
{
    qint64 folders = 0;
    qint64 files = 0;
    qint64 bytes = 0;
};

// Where a catalogue's bytes go: standard output or a file being written.
class CatalogueOutput
{
public:
    virtual ~CatalogueOutput() = default;
    virtual void write(QByteArrayView bytes) = 0;
};

// One format. The walk calls, depth first: begin; for each folder entered,
// enterFolder, then file for each of its listed files (all of them before
// any of its subfolders), then its subfolders the same way, then
// leaveFolder; at last end — also after a stop, so that a stopped catalogue
// is still a whole document that says it is incomplete. After a stop every
// folder still entered is left, innermost first, before end.
class CatalogueWriter
{
public:
    virtual ~CatalogueWriter() = default;
    virtual void begin(const CatalogueStart &start) = 0;
    virtual void enterFolder(const CatalogueFolder &folder) = 0;
    virtual void file(const CatalogueFile &file) = 0;
    // `own`: the folder's listed files; `all`: with its subfolders' (folders
    // counts the subfolders entered below it).
    virtual void leaveFolder(const CatalogueTotals &own, const CatalogueTotals &all) = 0;
    virtual void end(const CatalogueTotals &total, Stop stop) = 0;
};

// The writer of `options.format`, writing to `out`; each format's own
// maker lives in its file.
std::unique_ptr<CatalogueWriter> makeCatalogueWriter(const CatalogueOptions &options,
                                                     CatalogueOutput &out);
std::unique_ptr<CatalogueWriter> makeTextCatalogue(const CatalogueOptions &options,
                                                   CatalogueOutput &out);
std::unique_ptr<CatalogueWriter> makeCsvCatalogue(const CatalogueOptions &options,
                                                  CatalogueOutput &out);
std::unique_ptr<CatalogueWriter> makeJsonCatalogue(const CatalogueOptions &options,
                                                   CatalogueOutput &out);
std::unique_ptr<CatalogueWriter> makeHtmlCatalogue(const CatalogueOptions &options,
                                                   CatalogueOutput &out);
std::unique_ptr<CatalogueWriter> makeMarkdownCatalogue(const CatalogueOptions &options,
                                                       CatalogueOutput &out);

// Walks `folder` (a path; relative ones from the current folder) and hands
// what it finds to `writer`, under the run control every walking listing
// has: a count update and a yield for each entry, a stop seen before each
// entry. The same folders are passed by as in the tree listing (loops,
// kernel file systems, unreadable ones: the host is told). Returns why the
// walk stopped, Stop::None when it went to its end.
Stop writeCatalogue(RunHost &host, const CatalogueOptions &options, const QByteArray &folder,
                    CatalogueWriter &writer);

} // namespace talvex
