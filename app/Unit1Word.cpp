// Handing the text to the word processor.
#include "app/Unit1.h"

#include "output/Clipboard.h"
#include "output/SelectionCheck.h"
#include "output/WordExport.h"

#include <QCheckBox>
#include <QPushButton>

void TForm1::Button4Click()
{
    if (!talvex::selectionCheckPasses(Memo1))
        return;
    if (WordSessionOpen == 0) {
        if (!talvex::startWordSession(WordApp, WordSessionOpen))
            return;
        talvex::prepareWordDocument(WordApp);
    }
    if (!talvex::wordStillAnswers(WordApp)) {
        WordSessionOpen = 0;
        return;
    }
    talvex::copySelection(Memo1);
    talvex::pasteAtWordDocumentEnd(WordApp);
    talvex::setDefaultScreenCursor();
    Button5->setVisible(true);
    if (CheckBox2->isChecked())
        Button2->click();
}

void TForm1::Button5Click()
{
    Button5->setText(talvex::toggleWordVisibility(WordApp));
}
