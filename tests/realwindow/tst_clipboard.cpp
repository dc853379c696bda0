// The clipboard copy checked by another X program: the window runs on its own
// Xvfb and xclip, a separate client, reads what the copy left there.

#include "app/TalvexApplication.h"
#include "app/Unit1.h"
#include "support/ScriptedDialogs.h"
#include "support/Xclip.h"
#include "support/XvfbServer.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>

// Checks the clipboard copy from outside the program, on an Xvfb server started by main just for
// this process. Each test selects text in Memo1 and clicks Button3. Then it runs xclip, a separate
// X client, to read what the copy offered. init shows a new TForm1 before every test, and cleanup
// destroys it, so no selection or text carries over to the next test.
class TestClipboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void anotherClientReadsTheSelection_data();
    void anotherClientReadsTheSelection();
    void onlyPlainTextIsOffered();

private:
    std::unique_ptr<TForm1> m_form;
};

void TestClipboard::init()
{
    // The window must be exposed on the server before clicks and selections reach it; otherwise
    // the test fails here.
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestClipboard::cleanup()
{
    m_form.reset();
}

void TestClipboard::anotherClientReadsTheSelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("selected");
    // The start and end values count characters: "Ordnername=" is 11 and then three spaces, so 14
    // to 19 covers "Musik"; in the next row 0 to 16 ends just before the second line break.
    QTest::newRow("part of one line") << "Ordnername=   Musik" << 14 << 19 << "Musik";
    QTest::newRow("lines, umlauts, tab") << QString::fromUtf8("Größe\tÄrger\nÜbel\nEnde") << 0 << 16
                                         << QString::fromUtf8("Größe\tÄrger\nÜbel");
    QTest::newRow("one line break") << "ab\ncd" << 2 << 3 << "\n";
}

void TestClipboard::anotherClientReadsTheSelection()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, selected);
    ScriptedDialogs dialogs;
    TForm1 &f = *m_form;
    f.Memo1->setPlainText(text);
    // The anchor is set first and then moved with KeepAnchor, so the selection runs from start to
    // end.
    QTextCursor cursor = f.Memo1->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    f.Memo1->setTextCursor(cursor);

    QTest::mouseClick(f.Button3, Qt::LeftButton);
    QVERIFY(dialogs.shown.isEmpty());
    // "Fenster löschen" is ticked: the text window is empty, the clipboard keeps the text.
    QVERIFY(f.Memo1->toPlainText().isEmpty());

    bool ok = false;
    // An empty argument list makes xclip read the default selection; ok reports whether xclip ran
    // and finished.
    const QByteArray read = readWithXclip({}, &ok);
    QVERIFY2(ok, "xclip failed or hung");
    QCOMPARE(QString::fromUtf8(read), selected);
}

void TestClipboard::onlyPlainTextIsOffered()
{
    TForm1 &f = *m_form;
    // With CheckBox2 cleared, the text window is expected to keep its text, as the last comparison
    // checks.
    f.CheckBox2->setChecked(false);
    f.Memo1->setPlainText(QStringLiteral("eins\nzwei"));
    f.Memo1->selectAll();
    f.Button3->click();
    bool ok = false;
    // TARGETS lists the formats the clipboard owner offers: UTF-8 text must be among them, HTML
    // must not.
    const QByteArray targets =
        readWithXclip({QStringLiteral("-t"), QStringLiteral("TARGETS")}, &ok);
    QVERIFY2(ok, "xclip failed or hung");
    QVERIFY2(targets.contains("UTF8_STRING"), targets.constData());
    QVERIFY2(!targets.contains("text/html"), targets.constData());
    QCOMPARE(f.Memo1->toPlainText(), QStringLiteral("eins\nzwei"));
}

int main(int argc, char *argv[])
{
    XvfbServer xvfb;
    std::string display;
    std::string error;
    if (!xvfb.start(TALVEX_XVFB_LOG, &display, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Both variables are set before the application object is built, because Qt chooses its
    // platform and display when that object is constructed.
    qputenv("DISPLAY", QByteArray::fromStdString(display));
    qputenv("QT_QPA_PLATFORM", "xcb");
    TalvexApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Talvex"));
    TestClipboard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clipboard.moc"
