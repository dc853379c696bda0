#include "output/SelectionCheck.h"

#include "platform/widgets/MessageDialogs.h"

#include <QPlainTextEdit>
#include <QTextBlock>

namespace talvex {

int selectionLength(const QPlainTextEdit *memo)
{
    const QTextCursor cursor = memo->textCursor();
    const QTextDocument *document = memo->document();
    // Counted from block numbers, so a selection of a million lines is not copied out to measure
    // it.
    const int lineBreaks = document->findBlock(cursor.selectionEnd()).blockNumber() -
                           document->findBlock(cursor.selectionStart()).blockNumber();
    return cursor.selectionEnd() - cursor.selectionStart() + lineBreaks;
}

bool selectionCheckPasses(const QPlainTextEdit *memo)
{
    if (selectionLength(memo) >= 2)
        return true;
    return messageDlg(QStringLiteral("Sie haben kein Text markiert !"), DialogKind::Information,
                      DialogButtons::Ok) != DialogAnswer::Ok;
}

} // namespace talvex
