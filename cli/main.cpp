// talvex-list: the folder listings of Talvex on standard output.

#include "cli/LineWriter.h"
#include "cli/ListCommand.h"
#include "cli/ListHost.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    using namespace talvex;
    QList<QByteArray> arguments;
    // Counting starts at 1 to leave out the program's name; each argument is passed on as raw
    // bytes.
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    const ParsedArguments parsed = parseListArguments(arguments);
    switch (parsed.action) {
    case ParsedArguments::Action::Help:
        return writeListText(listHelpText());
    case ParsedArguments::Action::Version:
        return writeListText(listVersionText());
    case ParsedArguments::Action::Usage:
        // A usage error prints the parser's message and a pointer to --help, then exits with code
        // 2 without listing anything.
        std::fputs(("talvex-list: " + parsed.error + "\n„talvex-list --help“ zeigt den Aufruf.\n")
                       .toUtf8()
                       .constData(),
                   stderr);
        return ExitUsage;
    case ParsedArguments::Action::List:
        break;
    }
    // The handler is installed only for a listing, so help and version keep the default Ctrl+C.
    installInterruptStop();
    // NUL-ended records carry each name's bytes as they are on disk.
    LineWriter out(STDOUT_FILENO, parsed.options.nulEnds ? '\0' : '\n',
                   parsed.options.nulEnds ? LineWriter::Encoding::Bytes
                                          : LineWriter::Encoding::Utf8);
    const bool tree = parsed.options.listing == Listing::Tree;
    // The progress count appears only for a tree and only when standard error is a terminal;
    // redirected to a file, it gets -1 and shows nothing.
    ListHost host(out, tree && ::isatty(STDERR_FILENO) ? STDERR_FILENO : -1);
    return runListing(parsed.options, out, host);
}
