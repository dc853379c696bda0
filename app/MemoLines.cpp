#include "app/MemoLines.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>

namespace talvex {

void addLines(QPlainTextEdit *memo, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    if (!memo->document()->isEmpty()) {
        memo->appendPlainText(lines.join(QLatin1Char('\n')));
        return;
    }
    // An empty window takes the text whole: a quarter faster than an append
    // for a million lines, with nothing to undo that was there before.
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    // As an append would: the view follows the text to its end.
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
}

int lineCount(const QPlainTextEdit *memo)
{
    return memo->document()->isEmpty() ? 0 : memo->document()->blockCount();
}

} // namespace talvex
