#pragma once

#include "cli/ListArguments.h"

#include <QString>

namespace talvex {

class LineWriter;
class ListHost;

enum ExitCode : int {
    ExitDone = 0,
    ExitFailed = 1, // the folder cannot be read, or the output cannot be written
    ExitUsage = 2,
    ExitStopped = 130, // by Ctrl+C, as by the stop label
};

// Writes the help or the version to standard output; text that did not reach
// its reader (a full disk, a closed pipe) is a failure too. Returns the exit code.
int writeListText(const QString &text);

// Writes the listing's lines, exactly as the window would show them, to
// `out`; a failure goes to standard error. Returns the exit code.
int runListing(const ListOptions &options, LineWriter &out, ListHost &host);

} // namespace talvex
