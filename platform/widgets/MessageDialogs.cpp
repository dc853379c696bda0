/*
 * Shows modal message boxes through a replaceable MessageDialogs object, which tests can swap out
 * and a null pointer restores. The real implementation builds a QMessageBox with a title and icon
 * for each dialog kind and German button texts. It maps the button pressed to a DialogAnswer, and
 * a close by the window's close box is read as Cancel or No.
 */
#include "platform/widgets/MessageDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>

namespace talvex {

namespace {

// With OK alone, OK, Enter and Escape all mean OK, but the close box means
// Cancel; QMessageBox maps the close box to its escape button, so the close
// is caught before it gets there.
class Box : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;
    // Set only when the box was closed while no button had been clicked.
    bool closedByCloseBox = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Pressing a button or its key sets clickedButton before the close, so a close with none
        // can only come from the close box.
        if (!clickedButton())
            closedByCloseBox = true;
        QMessageBox::closeEvent(event);
    }
};

QString titleFor(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Warning:
        return QStringLiteral("Warnung");
    case DialogKind::Error:
        return QStringLiteral("Fehler");
    case DialogKind::Information:
        return QStringLiteral("Informationen");
    case DialogKind::Plain:
    case DialogKind::Stop:
        break;
    }
    // Plain and Stop boxes carry the application name as their title.
    return QApplication::applicationName();
}

QMessageBox::Icon iconFor(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Warning:
        return QMessageBox::Warning;
    case DialogKind::Error:
    case DialogKind::Stop:
        return QMessageBox::Critical;
    case DialogKind::Information:
        return QMessageBox::Information;
    case DialogKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

class RealDialogs : public MessageDialogs
{
public:
    DialogAnswer show(DialogKind kind, const QString &text, DialogButtons buttons) override
    {
        // NoButton, so that only the buttons added below appear, with their own texts and roles.
        Box box(iconFor(kind), titleFor(kind), text, QMessageBox::NoButton,
                QApplication::activeWindow());
        // The main window may be always on top; the question must not hide behind it.
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        QPushButton *first = nullptr;
        QPushButton *second = nullptr;
        switch (buttons) {
        case DialogButtons::Ok:
            first = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            break;
        case DialogButtons::OkCancel:
            first = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            second = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
            break;
        case DialogButtons::YesNo:
            first = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
            second = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
            break;
        }
        // The first button is what Enter presses.
        box.setDefaultButton(first);
        // With OK alone, Escape also means OK; with OK and Cancel it means Cancel.
        if (buttons == DialogButtons::Ok)
            box.setEscapeButton(first);
        else if (buttons == DialogButtons::OkCancel)
            box.setEscapeButton(second);
        box.exec();

        // Closing an OK-only box by its close box can leave OK as the clicked button, through the
        // escape button, and the flag turns that into Cancel.
        const bool pressedFirst = box.clickedButton() == first && !box.closedByCloseBox;
        switch (buttons) {
        case DialogButtons::Ok:
            return pressedFirst ? DialogAnswer::Ok : DialogAnswer::Cancel;
        case DialogButtons::OkCancel:
            return pressedFirst ? DialogAnswer::Ok : DialogAnswer::Cancel;
        case DialogButtons::YesNo:
            return pressedFirst ? DialogAnswer::Yes : DialogAnswer::No;
        }
        // Reached only for a buttons value outside the enum.
        return DialogAnswer::Cancel;
    }
};

// The default, and what setMessageDialogs falls back to.
RealDialogs realDialogs;
MessageDialogs *current = &realDialogs;

} // namespace

MessageDialogs &messageDialogs()
{
    return *current;
}

void setMessageDialogs(MessageDialogs *dialogs)
{
    // A null pointer puts the real dialogs back.
    current = dialogs ? dialogs : &realDialogs;
}

} // namespace talvex
