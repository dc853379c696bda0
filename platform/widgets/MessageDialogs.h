#pragma once

#include <QString>

namespace talvex {

enum class DialogKind {
    Warning,     // "Warnung"
    Error,       // "Fehler"
    Information, // "Informationen"
    Plain,       // no icon, titled with the application title
    Stop,        // stop icon, titled with the application title: the error report
};
enum class DialogButtons { Ok, OkCancel, YesNo };
enum class DialogAnswer { Ok, Cancel, Yes, No };

// Modal message dialogs. Behind an interface so that tests can script the answers.
class MessageDialogs
{
public:
    virtual ~MessageDialogs() = default;
    virtual DialogAnswer show(DialogKind kind, const QString &text, DialogButtons buttons) = 0;
};

// The dialogs in use: the real ones unless a test has put others in their place.
MessageDialogs &messageDialogs();
// nullptr puts the real ones back.
void setMessageDialogs(MessageDialogs *dialogs);

inline DialogAnswer messageDlg(const QString &text, DialogKind kind, DialogButtons buttons)
{
    return messageDialogs().show(kind, text, buttons);
}

} // namespace talvex
