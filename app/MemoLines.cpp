#include "app/MemoLines.h"

#include <QPlainTextEdit>

namespace talvex {

void addLine(QPlainTextEdit *memo, const QString &line)
{
    memo->appendPlainText(line);
}

void addLines(QPlainTextEdit *memo, const QStringList &lines)
{
    if (!lines.isEmpty())
        memo->appendPlainText(lines.join(QLatin1Char('\n')));
}

} // namespace talvex
