// The main window on its own Xvfb: xclip, another X program, reads what the
// clipboard copy left there; the stacking style is changed on a real server.

#include "app/Unit1.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/TextWindow.h"
#include "support/Form1Fixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"
#include "support/Xclip.h"
#include "support/XvfbServer.h"

#include <QAbstractNativeEventFilter>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <cstdint>
#include <cstdio>

using namespace talvex;

namespace {

// The sizes the X server reports for one window, in the order it sends them.
class ConfigureReports : public QAbstractNativeEventFilter
{
public:
    explicit ConfigureReports(WId window) : m_window(window)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~ConfigureReports() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        // The core protocol's ConfigureNotify, as it comes over the wire.
        struct ConfigureNotify
        {
            uint8_t responseType, pad0;
            uint16_t sequence;
            uint32_t event, window, aboveSibling;
            int16_t x, y;
            uint16_t width, height, borderWidth;
            uint8_t overrideRedirect, pad1;
        };
        constexpr uint8_t kConfigureNotify = 22;
        const auto *event = static_cast<const ConfigureNotify *>(message);
        if (type == "xcb_generic_event_t" && (event->responseType & 0x7f) == kConfigureNotify &&
            event->window == m_window)
            sizes.append(QSize(event->width, event->height));
        return false;
    }

    QList<QSize> sizes;

private:
    WId m_window;
};

} // namespace

class TestForm1X11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void anotherClientReadsTheSelection_data();
    void anotherClientReadsTheSelection();
    void onlyPlainTextIsOffered();
    void selectAllOffersThePrimarySelection();
    void sizeRuleHoldsOnTheServer_data();
    void sizeRuleHoldsOnTheServer();
    void stackingKeepsThePlace();

private:
    std::unique_ptr<TForm1> m_form;
};

void TestForm1X11::init()
{
    m_form = shownForm1();
    QVERIFY(m_form);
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
    f.Memo1->setText(text);
    // The window's positions count UTF-8 bytes, the table's characters.
    const auto position = [&text](int characters) {
        return long(text.left(characters).toUtf8().size());
    };
    f.Memo1->SendScintilla(QsciScintillaBase::SCI_SETSEL, position(start), position(end));

    QTest::mouseClick(f.Button3, Qt::LeftButton);
    QVERIFY(dialogs.shown.isEmpty());
    // "Fenster löschen" is ticked: the text window is empty, the clipboard keeps the text.
    QVERIFY(f.Memo1->text().isEmpty());

    bool ok = false;
    const QByteArray read = readWithXclip({}, &ok);
    QVERIFY2(ok, "xclip failed or hung");
    QCOMPARE(QString::fromUtf8(read), selected);
}

void TestForm1X11::onlyPlainTextIsOffered()
{
    TForm1 &f = *m_form;
    f.CheckBox2->setChecked(false);
    f.Memo1->setText(QStringLiteral("eins\nzwei"));
    f.Memo1->selectAll();
    f.Button3->click();
    bool ok = false;
    const QByteArray targets =
        readWithXclip({QStringLiteral("-t"), QStringLiteral("TARGETS")}, &ok);
    QVERIFY2(ok, "xclip failed or hung");
    QVERIFY2(targets.contains("UTF8_STRING"), targets.constData());
    QVERIFY2(!targets.contains("text/html"), targets.constData());
    QCOMPARE(f.Memo1->text(), QStringLiteral("eins\nzwei"));
}

// As on any X desktop, what "Autom. Markieren" selects can be pasted
// elsewhere with the middle button: the text as it was selected, also after
// lines were added or the window was cleared.
void TestForm1X11::selectAllOffersThePrimarySelection()
{
    TForm1 &f = *m_form;
    const QString text = QString::fromUtf8("Größe\tÄrger\nX\n\r\n-----\n");
    f.Memo1->setText(text);
    f.Button6->click();
    QVERIFY(f.Memo1->hasSelectedText());
    const auto primary = [] {
        bool ok = false;
        const QByteArray read = readWithXclip({}, &ok, QStringLiteral("primary"));
        return ok ? QString::fromUtf8(read) : QStringLiteral("(xclip failed or hung)");
    };
    QCOMPARE(primary(), text);
    f.Memo1->addLines({QStringLiteral("danach")});
    QCOMPARE(primary(), text);
    f.Button2->click(); // "Fenster löschen"
    QVERIFY(f.Memo1->text().isEmpty());
    QCOMPARE(primary(), text);
}

void TestForm1X11::sizeRuleHoldsOnTheServer_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("kept");
    QTest::addColumn<int>("memoWidth");
    QTest::newRow("too narrow, too high") << QSize(500, 600) << QSize(543, 420) << 299;
    QTest::newRow("wide, 422 high") << QSize(700, 422) << QSize(700, 422) << 456;
}

void TestForm1X11::sizeRuleHoldsOnTheServer()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, kept);
    QFETCH(int, memoWidth);
    TForm1 &f = *m_form;
    QTRY_COMPARE(f.frameGeometry().size(), QSize(543, 420));
    ConfigureReports reports(f.windowHandle()->winId());
    f.resize(asked);
    // The server's report of the new size comes back later and must find the
    // limits met.
    QTRY_VERIFY(reports.sizes.contains(kept));
    QCoreApplication::processEvents();
    QCOMPARE(f.frameGeometry().size(), kept);
    QCOMPARE(f.Memo1->width(), memoWidth);
}

void TestForm1X11::stackingKeepsThePlace()
{
    // Without a window manager the server has no notion of "above"; what a
    // real server shows is that the window comes back where it was, whole.
    talvex::setPauseForTesting([](int) {});
    TForm1 &f = *m_form;
    f.Memo1->setText(QStringLiteral("bleibt"));
    f.move(40, 30);
    QTRY_COMPARE(f.frameGeometry().topLeft(), QPoint(40, 30));
    const QRect geometry = f.frameGeometry();

    for (bool onTop : {false, true}) {
        f.CheckBox4->click();
        QCOMPARE(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTRY_COMPARE(f.frameGeometry(), geometry);
        QCOMPARE(f.Memo1->text(), QStringLiteral("bleibt"));
        QVERIFY(f.acceptDrops());
    }
    talvex::setPauseForTesting({});
}

int main(int argc, char *argv[])
{
    XvfbServer xvfb;
    if (!xvfb.startForThisProcess(TALVEX_XVFB_LOG))
        return 1;
    return talvex::runTest<TestForm1X11>(argc, argv);
}

#include "tst_form1x11.moc"
