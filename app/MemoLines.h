#pragma once

#include <QStringList>

class QPlainTextEdit;

// Adding lines at the end of the text window, as every listing does.
namespace talvex {

// Many lines in one step: one document change and one repaint, however many lines.
void addLines(QPlainTextEdit *memo, const QStringList &lines);

// The window's number of lines; an empty window has none.
int lineCount(const QPlainTextEdit *memo);

} // namespace talvex
