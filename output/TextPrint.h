#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QString>
#include <QStringList>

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
// the number of pages; 0 when the printer could not be started.
int printText(QPrinter &printer, const QString &text, const QFont &windowFont, const QColor &colour,
              const QDate &date);

// "Drucken …": the print dialog, then the selection or the whole text.
void printTextWindow(TextWindow *memo);

} // namespace talvex
