// Handing the text on: clipboard, font, and the notice on a changed line format.
#include "app/Unit1.h"

#include "output/FontDialog.h"
#include "output/FormatNotice.h"
#include "output/SelectionCheck.h"
#include "output/TextPrint.h"
#include "output/TextSave.h"
#include "platform/widgets/FailureReport.h"
#include "platform/widgets/TextWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QPushButton>

namespace talvex {

// Copies only when the selection check passes; with CheckBox2 checked, Button2 is clicked after
// the copy.
void TForm1::Button3Click()
{
    if (!selectionCheckPasses(Memo1))
        return;
    Memo1->copy();
    if (CheckBox2->isChecked())
        Button2->click();
}

void TForm1::Button7Click()
{
    // The font dialog is created on first use and kept for later clicks.
    if (!FontDialog1)
        createFontDialog();
    // Font and colour are applied only when the dialog is confirmed.
    if (FontDialog1->execute())
        Memo1->setTextFont(FontDialog1->font(), FontDialog1->colour());
}

void TForm1::CheckBox1Click()
{
    showFormatNotice();
}

void TForm1::ActionSaveExecute()
{
    saveTextWindow(Memo1);
}

void TForm1::ActionPrintExecute()
{
    printTextWindow(Memo1);
}

} // namespace talvex
