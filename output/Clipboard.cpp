#include "output/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace talvex {

void copySelection(const QPlainTextEdit *memo)
{
    const QTextCursor cursor = memo->textCursor();
    if (!cursor.hasSelection())
        return;
    // Not QPlainTextEdit::copy(): it offers rich text as well, and converting a
    // million lines to HTML when another program asks takes seconds and
    // gigabytes. The plain string is all the clipboard needs. The raw text
    // holds the same characters as selectedText() at the same positions, and
    // is four times faster to take out of a large document.
    const int start = cursor.selectionStart();
    QString text = memo->document()->toRawText().mid(start, cursor.selectionEnd() - start);
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QGuiApplication::clipboard()->setText(text);
}

} // namespace talvex
