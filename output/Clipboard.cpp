#include "output/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

namespace talvex {

void copySelection(const QPlainTextEdit *memo)
{
    const QTextCursor cursor = memo->textCursor();
    if (!cursor.hasSelection())
        return;
    // Not QPlainTextEdit::copy(): it offers rich text as well, and converting a
    // million lines to HTML when another program asks takes seconds and
    // gigabytes. The plain string is all the clipboard needs.
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QGuiApplication::clipboard()->setText(text);
}

} // namespace talvex
