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

// The dialogs are made when first used, not with the window: a file dialog
// reads its folder as it is made, every entry and its type, which in a folder
// of a million files kept the window from the screen for many seconds.
void TForm1::createOpenDialog()
{
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setFileMode(QFileDialog::ExistingFiles);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setSizeGripEnabled(false);
}

void TForm1::createFontDialog()
{
    // Nothing but this dialog changes the text window's font, so the text
    // window's font now is the one the dialog would have kept since the start.
    FontDialog1 = new FontDialog(this);
    FontDialog1->setFontAndColour(Memo1->textFont(), Memo1->textColour());
}

void TForm1::createTextActions()
{
    ActionSave = new QAction(QStringLiteral("Als Textdatei speichern …"), this);
    ActionSave->setShortcut(QKeySequence::Save);
    ActionPrint = new QAction(QStringLiteral("Drucken …"), this);
    ActionPrint->setShortcut(QKeySequence::Print);
    for (QAction *action : {ActionSave, ActionPrint}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    connect(ActionSave, &QAction::triggered, this, handler(this, &TForm1::ActionSaveExecute));
    connect(ActionPrint, &QAction::triggered, this, handler(this, &TForm1::ActionPrintExecute));
    Memo1->addContextActions({ActionSave, ActionPrint});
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
    if (!FontDialog1)
        createFontDialog();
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
