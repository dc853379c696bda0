// Handing the text on: clipboard, font, and the notice on a changed line format.
#include "app/Unit1.h"

#include "output/FontDialog.h"
#include "output/FormatNotice.h"
#include "output/SelectionCheck.h"
#include "platform/widgets/TextWindow.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QPushButton>

namespace talvex {

void TForm1::createDialogs()
{
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setFileMode(QFileDialog::ExistingFiles);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setSizeGripEnabled(false);

    FontDialog1 = new FontDialog(this);
    FontDialog1->setFontAndColour(Memo1->textFont(), Memo1->textColour());
}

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
    if (FontDialog1->execute())
        Memo1->setTextFont(FontDialog1->font(), FontDialog1->colour());
}

void TForm1::CheckBox1Click()
{
    showFormatNotice();
}

} // namespace talvex
