#pragma once

#include "listing/Catalogue.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace talvex {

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
    // A tree written as a catalogue: asked for by any of its options. Its
    // filter, label, one-line form and NUL ends are the fields above.
    bool asCatalogue = false;
    CatalogueOptions catalogue;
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

} // namespace talvex
