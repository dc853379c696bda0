#pragma once

#include <QApplication>

namespace talvex {

// The application object. Handlers report their own errors (runHandler);
// one that still reaches the event dispatch is reported here as a last resort.
class TalvexApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override;

    // Everything the program sets up before its first window: names, the
    // toolkit's German texts, style and fonts. Tests set up the same way.
    void setUp();

    // The toolkit's own dialogs (file, font, colour) and the text window's
    // context menu speak German like the rest of the program; false when the
    // system lacks a translation.
    bool installGermanToolkitTexts();
};

} // namespace talvex
