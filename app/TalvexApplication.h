#pragma once

#include <QApplication>

// The application object. An error that escapes a handler ends that handler
// only: it is reported in a stop box and the program goes on.
class TalvexApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override;

    // The toolkit's own dialogs (file, font, colour) speak German like the
    // rest of the program; false when the system lacks the translation.
    bool installGermanToolkitTexts();

    static void reportFailure(const QString &errorText);
    // The report's text: a full stop is appended when the text ends in a
    // character above the full stop's code.
    static QString failureReportText(const QString &errorText);
};
