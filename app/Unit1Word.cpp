// Handing the text to the word processor.
#include "app/Unit1.h"

#include "output/SelectionCheck.h"
#include "output/WordExport.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/TextWindow.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScopeGuard>

namespace talvex {

void TForm1::Button4Click()
{
    if (!selectionCheckPasses(Memo1))
        return;
    // A long listing keeps the word processor busy for a while; the button
    // stays pressed until the export is through, since the cursor does not
    // change and the window takes no input meanwhile.
    Button4->setDown(true);
    const auto release = qScopeGuard([this] { Button4->setDown(false); });
    if (WordSessionOpen == 0) {
        if (!startWordSession(WordApp, WordSessionOpen))
            return;
        prepareWordDocument(WordApp);
    }
    if (!wordStillAnswers(WordApp)) {
        WordSessionOpen = 0;
        return;
    }
    Memo1->copy();
    pasteAtWordDocumentEnd(WordApp);
    setDefaultScreenCursor();
    Button5->setVisible(true);
    if (CheckBox2->isChecked())
        Button2->click();
}

void TForm1::Button5Click()
{
    Button5->setText(toggleWordVisibility(WordApp));
}

} // namespace talvex
