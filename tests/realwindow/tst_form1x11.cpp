// The main window on its own Xvfb: xclip, another X program, reads what the
// clipboard copy left there; the stacking style is changed on a real server.

#include "app/TalvexApplication.h"
#include "app/Unit1.h"
#include "platform/Desktop.h"
#include "support/ScriptedDialogs.h"
#include "support/Xclip.h"
#include "support/XvfbServer.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>

class TestForm1X11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void anotherClientReadsTheSelection_data();
    void anotherClientReadsTheSelection();
    void onlyPlainTextIsOffered();
    void sizeRuleHoldsOnTheServer();
    void stackingKeepsThePlace();

private:
    std::unique_ptr<TForm1> m_form;
};

void TestForm1X11::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestForm1X11::cleanup()
{
    m_form.reset();
}

void TestForm1X11::anotherClientReadsTheSelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("selected");
    QTest::newRow("part of one line") << "Ordnername=   Musik" << 14 << 19 << "Musik";
    QTest::newRow("lines, umlauts, tab") << QString::fromUtf8("Größe\tÄrger\nÜbel\nEnde") << 0 << 16
                                         << QString::fromUtf8("Größe\tÄrger\nÜbel");
    QTest::newRow("one line break") << "ab\ncd" << 2 << 3 << "\n";
}

void TestForm1X11::anotherClientReadsTheSelection()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, selected);
    ScriptedDialogs dialogs;
    TForm1 &f = *m_form;
    f.Memo1->setPlainText(text);
    QTextCursor cursor = f.Memo1->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    f.Memo1->setTextCursor(cursor);

    QTest::mouseClick(f.Button3, Qt::LeftButton);
    QVERIFY(dialogs.shown.isEmpty());
    // "Fenster löschen" is ticked: the text window is empty, the clipboard keeps the text.
    QVERIFY(f.Memo1->toPlainText().isEmpty());

    bool ok = false;
    const QByteArray read = readWithXclip({}, &ok);
    QVERIFY2(ok, "xclip failed or hung");
    QCOMPARE(QString::fromUtf8(read), selected);
}

void TestForm1X11::onlyPlainTextIsOffered()
{
    TForm1 &f = *m_form;
    f.CheckBox2->setChecked(false);
    f.Memo1->setPlainText(QStringLiteral("eins\nzwei"));
    f.Memo1->selectAll();
    f.Button3->click();
    bool ok = false;
    const QByteArray targets =
        readWithXclip({QStringLiteral("-t"), QStringLiteral("TARGETS")}, &ok);
    QVERIFY2(ok, "xclip failed or hung");
    QVERIFY2(targets.contains("UTF8_STRING"), targets.constData());
    QVERIFY2(!targets.contains("text/html"), targets.constData());
    QCOMPARE(f.Memo1->toPlainText(), QStringLiteral("eins\nzwei"));
}

void TestForm1X11::sizeRuleHoldsOnTheServer()
{
    TForm1 &f = *m_form;
    QTRY_COMPARE(f.frameGeometry().size(), QSize(543, 420));
    f.resize(500, 600);
    // The server's own report of the new size comes back later and must find the limits met.
    QTest::qWait(200);
    QCOMPARE(f.frameGeometry().size(), QSize(543, 420));
    f.resize(700, 422);
    QTest::qWait(200);
    QCOMPARE(f.frameGeometry().size(), QSize(700, 422));
    QCOMPARE(f.Memo1->width(), 456);
}

void TestForm1X11::stackingKeepsThePlace()
{
    // Without a window manager the server has no notion of "above"; what a
    // real server shows is that the window comes back where it was, whole.
    talvex::setPauseForTesting([](int) {});
    TForm1 &f = *m_form;
    f.Memo1->setPlainText(QStringLiteral("bleibt"));
    f.move(40, 30);
    QTRY_COMPARE(f.frameGeometry().topLeft(), QPoint(40, 30));
    const QRect geometry = f.frameGeometry();

    for (bool onTop : {false, true}) {
        f.CheckBox4->click();
        QCOMPARE(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTRY_COMPARE(f.frameGeometry(), geometry);
        QCOMPARE(f.Memo1->toPlainText(), QStringLiteral("bleibt"));
        QVERIFY(f.acceptDrops());
    }
    talvex::setPauseForTesting({});
}

int main(int argc, char *argv[])
{
    XvfbServer xvfb;
    if (!xvfb.startForThisProcess(TALVEX_XVFB_LOG))
        return 1;
    TalvexApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Talvex"));
    TestForm1X11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_form1x11.moc"
