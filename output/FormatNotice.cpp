#include "output/FormatNotice.h"

#include "platform/widgets/MessageDialogs.h"

namespace talvex {

void showFormatNotice()
{
    // The notice names the clear button "DEL>": the window's "X" button ends
    // the program, and the listing with it.
    messageDlg(QStringLiteral("Sie haben die Textformatierung geändert !\r\n\r\n"
                              "Die Auswahl ist ab jetzt gültig.\r\n\r\n"
                              "Wenn Sie schon Daten eingelesen haben\r\n"
                              "und Sie diese auch ändern wollen, müssen\r\n"
                              "Sie das Datenfenster  löschen  DEL> und\r\n"
                              "die Daten neu einlesen."),
               DialogKind::Information, DialogButtons::Ok);
}

} // namespace talvex
