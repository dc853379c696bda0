/*
 * Passes on two or more selected characters. Otherwise it shows the notice and passes only when
 * the answer is anything but Ok.
 */
#include "output/SelectionCheck.h"

#include "platform/widgets/MessageDialogs.h"
#include "platform/widgets/TextWindow.h"

namespace talvex {

bool selectionCheckPasses(const TextWindow *memo)
{
    if (memo->selectionLength() >= 2)
        return true;
    return messageDlg(QStringLiteral("Sie haben kein Text markiert !"), DialogKind::Information,
                      DialogButtons::Ok) != DialogAnswer::Ok;
}

} // namespace talvex
