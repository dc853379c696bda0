#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace talvex {

class LineWriter;
class ListHost;

enum class Listing { Names, Contents, Tree };

// What the command line asks for; the defaults are the window's at start.
struct ListOptions
{
    Listing listing = Listing::Names;
    QByteArray folder; // empty: the current folder
    QString filter = QStringLiteral("*");
    QString label = QStringLiteral("Ordnername=   ");
    bool perLine = true;
    bool nulEnds = false;
};

enum ExitCode : int {
    ExitDone = 0,
    ExitFailed = 1, // the folder cannot be read, or the output cannot be written
    ExitUsage = 2,
    ExitStopped = 130, // by Ctrl+C, as by the stop label
};

struct ParsedArguments
{
    enum class Action { List, Help, Version, Usage };
    Action action = Action::Usage;
    ListOptions options;
    QString error; // for Usage: what is wrong, in German
};

// The arguments after the program's name, as the system hands them over
// (a folder is bytes; option values are text in the locale's encoding).
ParsedArguments parseListArguments(const QList<QByteArray> &arguments);

QString listHelpText();
QString listVersionText();
// Writes the help or the version to standard output; text that did not reach
// its reader (a full disk, a closed pipe) is a failure too. Returns the exit code.
int writeListText(const QString &text);

// Writes the listing's lines, exactly as the window would show them, to
// `out`; a failure goes to standard error. Returns the exit code.
int runListing(const ListOptions &options, LineWriter &out, ListHost &host);

} // namespace talvex
