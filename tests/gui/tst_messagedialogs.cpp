/*
 * Checks the program's message dialogs by showing real ones and answering them as a user would. A
 * timer polls for the active modal message box; once it is visible, the poll records its title,
 * icon and button captions into a Seen and then runs the test's action on it. The value show
 * returns is compared with the answer each row expects, and the recorded captions, titles and
 * icons with the table's values.
 */
#include "platform/widgets/MessageDialogs.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace talvex;

// Declaring the enums as metatypes lets them serve as QTest data columns and be read back with
// QFETCH.
Q_DECLARE_METATYPE(DialogKind)
Q_DECLARE_METATYPE(DialogButtons)
Q_DECLARE_METATYPE(DialogAnswer)

namespace {

// What the poll recorded from the dialog before acting on it.
struct Seen
{
    QString title;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Shows a real dialog and acts on it as a user would, once it is up.
DialogAnswer answerRealDialog(DialogKind kind, DialogButtons buttons,
                              const std::function<void(QMessageBox *)> &act, Seen *seen)
{
    // show returns only once the dialog is answered, so the timer is started beforehand and fires
    // from inside the dialog's own event loop.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Before the dialog appears there may be no modal widget, or one not yet shown; the poll
        // waits for the next tick.
        if (!box || !box->isVisible())
            return;
        // Stopping first makes the action run only once, even if another tick comes while the box
        // is still open.
        poll.stop();
        seen->title = box->windowTitle();
        seen->icon = box->icon();
        for (QAbstractButton *button : box->buttons())
            seen->buttons.append(button->text());
        act(box);
    });
    poll.start();
    // The timer and the lambda's captured references stay valid because show returns before this
    // frame ends.
    return messageDialogs().show(kind, QStringLiteral("Text"), buttons);
}

} // namespace

class TestMessageDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
    void titlesAndIcons_data();
    void titlesAndIcons();
};

void TestMessageDialogs::answers_data()
{
    QTest::addColumn<DialogButtons>("buttons");
    QTest::addColumn<QString>("action");
    QTest::addColumn<DialogAnswer>("expected");
    QTest::addColumn<QStringList>("captions");
    const QStringList ok{"OK"};
    const QStringList okCancel{"OK", "Abbrechen"};
    const QStringList yesNo{"&Ja", "&Nein"};
    QTest::newRow("OK alone: Enter") << DialogButtons::Ok << "enter" << DialogAnswer::Ok << ok;
    // With OK alone, Escape still answers Ok, but closing the window answers Cancel.
    QTest::newRow("OK alone: Escape") << DialogButtons::Ok << "escape" << DialogAnswer::Ok << ok;
    QTest::newRow("OK alone: close box")
        << DialogButtons::Ok << "close" << DialogAnswer::Cancel << ok;
    QTest::newRow("OK/Cancel: Enter")
        << DialogButtons::OkCancel << "enter" << DialogAnswer::Ok << okCancel;
    QTest::newRow("OK/Cancel: Escape")
        << DialogButtons::OkCancel << "escape" << DialogAnswer::Cancel << okCancel;
    QTest::newRow("OK/Cancel: close box")
        << DialogButtons::OkCancel << "close" << DialogAnswer::Cancel << okCancel;
    QTest::newRow("Yes/No: Enter") << DialogButtons::YesNo << "enter" << DialogAnswer::Yes << yesNo;
    // "second" falls through to the last branch of the action, which clicks the last button in
    // buttons().
    QTest::newRow("Yes/No: No") << DialogButtons::YesNo << "second" << DialogAnswer::No << yesNo;
}

void TestMessageDialogs::answers()
{
    QFETCH(DialogButtons, buttons);
    QFETCH(QString, action);
    QFETCH(DialogAnswer, expected);
    QFETCH(QStringList, captions);
    Seen seen;
    const DialogAnswer answer = answerRealDialog(
        DialogKind::Warning, buttons,
        [&](QMessageBox *box) {
            if (action == "enter")
                QTest::keyClick(box, Qt::Key_Return);
            else if (action == "escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else if (action == "close")
                box->close();
            else
                box->buttons().constLast()->click();
        },
        &seen);
    QCOMPARE(answer, expected);
    // Sorting both lists makes the comparison independent of the order in which the box lists its
    // buttons.
    seen.buttons.sort();
    captions.sort();
    QCOMPARE(seen.buttons, captions);
}

void TestMessageDialogs::titlesAndIcons_data()
{
    QTest::addColumn<DialogKind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::newRow("warning") << DialogKind::Warning << "Warnung" << int(QMessageBox::Warning);
    QTest::newRow("error") << DialogKind::Error << "Fehler" << int(QMessageBox::Critical);
    QTest::newRow("information") << DialogKind::Information << "Informationen"
                                 << int(QMessageBox::Information);
    QTest::newRow("plain") << DialogKind::Plain << "Talvex" << int(QMessageBox::NoIcon);
    // A Stop dialog shows the critical icon under the program's own title.
    QTest::newRow("error report") << DialogKind::Stop << "Talvex" << int(QMessageBox::Critical);
}

void TestMessageDialogs::titlesAndIcons()
{
    QFETCH(DialogKind, kind);
    QFETCH(QString, title);
    QFETCH(int, icon);
    Seen seen;
    answerRealDialog(
        kind, DialogButtons::Ok, [](QMessageBox *box) { box->accept(); }, &seen);
    QCOMPARE(seen.title, title);
    QCOMPARE(int(seen.icon), icon);
}

TALVEX_TEST_MAIN(TestMessageDialogs)

#include "tst_messagedialogs.moc"
