#include "output/FormatNotice.h"

#include "platform/widgets/MessageDialogs.h"

namespace talvex {

void showFormatNotice()
{
    messageDlg(QStringLiteral("Sie haben die Textformatierung geändert !\r\n\r\n"
                              "Die Auswahl ist ab jetzt gültig.\r\n\r\n"
                              "Wenn Sie schon Daten eingelesen haben\r\n"
                              "und Sie diese auch ändern wollen, müssen\r\n"
                              "Sie das Datenfenster  löschen  > X < und\r\n"
                              "die Daten neu einlesen."),
               DialogKind::Information, DialogButtons::Ok);
}

} // namespace talvex
