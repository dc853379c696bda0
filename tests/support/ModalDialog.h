#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

// Answers the next modal dialog of type Dialog as soon as it is shown; the
// dialog's exec() blocks the test, so the answer has to come from a timer.
// A dialog that may not come at all is waited for only while `owner` lives.
template <typename Dialog>
void whenModalDialogShows(std::function<void(Dialog *)> answer, QObject *owner = nullptr)
{
    auto *poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        answer(dialog);
    });
    poll->start(10);
}
