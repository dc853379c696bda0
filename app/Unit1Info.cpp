// The main window's way to the information window and the help page.
#include "app/Unit1.h"

#include "info/HelpLaunch.h"
#include "info/Unit2.h"

namespace talvex {

void TForm1::Button8Click()
{
    AboutBox->show();
    AboutBox->raise();
    AboutBox->activateWindow();
}

void TForm1::Button9Click()
{
    openHelpPage();
}

} // namespace talvex
