#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPrinter;

namespace talvex {

class TextWindow;

// The lines as the text window shows them: a line ends at a line feed, a
// carriage return, or the two as CR LF; the empty rest after the last break
// is no line.
QStringList printedLines(const QString &text);

// The font a page takes for the window's font: one sized in pixels gets the
// same size in points, as it has on a 96 dpi screen.
QFont printFont(const QFont &windowFont);

// How many lines of that font one page holds below the header and above the footer.
int printLinesPerPage(QPrinter &printer, const QFont &windowFont);

// Prints the lines page by page: the header " Systemdatum = <date>   Talvex "
// at the top of each page, "Seite n von m" at its foot, the lines in the
// window's font and colour. Lines are not wrapped, as in the window. Returns
// the number of pages; 0 when the printer could not be started or finished.
int printText(QPrinter &printer, const QString &text, const QFont &windowFont, const QColor &colour,
              const QDate &date);

// Whether a PDF file's bytes end as a complete one: its cross-reference table
// where its last lines say, then "%%EOF".
bool isWholePdf(const QByteArray &bytes);

// Prints as printText does; a PDF file is made in memory, checked to be
// whole and only then written over the chosen file, by the rules of a save.
// On failure the German message to show.
std::optional<QString> printOut(QPrinter &printer, const QString &text, const QFont &windowFont,
                                const QColor &colour, const QDate &date);

// The print dialog for the window's text; false when cancelled.
bool askPrinter(QPrinter &printer, TextWindow *memo);

// "Drucken …": asks for the printer, then prints the selection or the whole
// text and tells of a failure. The dialog proposes a PDF file named after the
// program in the user's documents folder; the PDF is titled the same. `ask` stands in for the
// dialog in tests.
void printTextWindow(TextWindow *memo,
                     const std::function<bool(QPrinter &, TextWindow *)> &ask = askPrinter);

} // namespace talvex
