// Handing the text on: clipboard, font, and the notice on a changed line format.
#include "app/Unit1.h"

#include "output/Clipboard.h"
#include "output/FontDialog.h"
#include "output/FormatNotice.h"
#include "output/SelectionCheck.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>

namespace talvex {

void TForm1::createDialogs()
{
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setFileMode(QFileDialog::ExistingFiles);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setSizeGripEnabled(false);

    FontDialog1 = new FontDialog(this);
    FontDialog1->setFontAndColour(Memo1->font(), Memo1->palette().color(QPalette::Text));
}

void TForm1::Button3Click()
{
    if (!selectionCheckPasses(Memo1))
        return;
    copySelection(Memo1);
    if (CheckBox2->isChecked())
        Button2->click();
}

void TForm1::Button7Click()
{
    if (FontDialog1->execute())
        applyFont(Memo1, FontDialog1->font(), FontDialog1->colour());
}

void TForm1::CheckBox1Click()
{
    showFormatNotice();
}

} // namespace talvex
