#pragma once

#include "platform/widgets/MessageDialogs.h"

#include <QList>

// Message dialogs that answer from a script and remember what they were asked.
class ScriptedDialogs : public talvex::MessageDialogs
{
public:
    struct Shown
    {
        talvex::DialogKind kind;
        QString text;
        talvex::DialogButtons buttons;
    };

    ScriptedDialogs() { talvex::setMessageDialogs(this); }
    ~ScriptedDialogs() override { talvex::setMessageDialogs(nullptr); }

    QList<talvex::DialogAnswer> answers; // taken in order; OK when none is left
    QList<Shown> shown;

    talvex::DialogAnswer show(talvex::DialogKind kind, const QString &text,
                              talvex::DialogButtons buttons) override
    {
        shown.append({kind, text, buttons});
        return answers.isEmpty() ? talvex::DialogAnswer::Ok : answers.takeFirst();
    }
};
