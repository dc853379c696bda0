/*
 * Checks the main form's window behaviour: the size rule on resize with the panel's rounded
 * outline, the stay-on-top option on CheckBox4 with its pause, hiding, and the close sequence from
 * Button13 or a session end query. init installs a pause hook that records each pause length and
 * whether the form was on top at that moment, so tests see the order of pause and restyling
 * without waiting. cleanup destroys the form before removing the hook.
 */
#include "app/Unit1.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/TextWindow.h"
#include "support/Form1Fixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace talvex;

namespace {

bool onTop(const QWidget &window)
{
    // The on-top state is read from the window flag, not from the checkbox.
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Sizes in the rule are outer sizes, frame included.
void setOuterSize(QWidget &window, int width, int height)
{
    // The frame's extra size. If the frame adds 2 by 25 pixels, an outer size of 543 x 420 becomes
    // resize(541, 395).
    const QSize frame = window.frameGeometry().size() - window.size();
    window.resize(width - frame.width(), height - frame.height());
}

} // namespace

class TestForm1Window : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstShowMeetsTheLimits();
    void sizeRule_data();
    void sizeRule();
    void stackingOptionKeepsTheWindow();
    void secondClickDuringThePause();
    void hideFollowsTheOption();
    void closeSequence();
    void sessionEndRunsTheCloseSequence();

private:
    std::unique_ptr<TForm1> m_form;
    // Parallel to m_onTopAtPause: one entry per pause, in order.
    QList<int> m_pauses;
    QList<bool> m_onTopAtPause;
};

void TestForm1Window::init()
{
    m_pauses.clear();
    m_onTopAtPause.clear();
    // The hook reads m_form at each pause, so it shows the stacking state at the moment the pause
    // starts.
    talvex::setPauseForTesting([this](int milliseconds) {
        m_pauses.append(milliseconds);
        m_onTopAtPause.append(onTop(*m_form));
    });
    m_form = shownForm1();
    QVERIFY(m_form);
}

void TestForm1Window::cleanup()
{
    m_form.reset();
    talvex::setPauseForTesting({});
}

void TestForm1Window::firstShowMeetsTheLimits()
{
    const TForm1 &f = *m_form;
    // The first show already meets the limits: 543 by 420 outside, with the text window 299 wide.
    QCOMPARE(f.frameGeometry().height(), 420);
    QCOMPARE(f.frameGeometry().width(), 543);
    QCOMPARE(f.Memo1->width(), 299);
}

void TestForm1Window::sizeRule_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("expectedWidth");
    QTest::addColumn<int>("expectedHeight");
    QTest::addColumn<int>("memoWidth");
    // Widths below 542 become 543, and heights other than 420 and 422 become 420. The text window
    // is always 244 narrower than the outer width: 543 gives 299, 800 gives 556, 600 gives 356.
    QTest::newRow("500 wide") << 500 << 420 << 543 << 420 << 299;
    QTest::newRow("541 wide") << 541 << 420 << 543 << 420 << 299;
    QTest::newRow("542 wide stays") << 542 << 420 << 542 << 420 << 298;
    QTest::newRow("800 wide stays") << 800 << 420 << 800 << 420 << 556;
    QTest::newRow("421 high") << 600 << 421 << 600 << 420 << 356;
    QTest::newRow("422 high stays") << 600 << 422 << 600 << 422 << 356;
    QTest::newRow("423 high") << 600 << 423 << 600 << 420 << 356;
    QTest::newRow("both wrong") << 300 << 700 << 543 << 420 << 299;
}

void TestForm1Window::sizeRule()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, expectedWidth);
    QFETCH(int, expectedHeight);
    QFETCH(int, memoWidth);
    TForm1 &f = *m_form;
    const QRect memoBefore = f.Memo1->geometry();
    // Cleared so the test can see that the resize run puts the rounded outline back.
    f.Panel1->clearMask();

    setOuterSize(f, width, height);

    QCOMPARE(f.frameGeometry().size(), QSize(expectedWidth, expectedHeight));
    QCOMPARE(f.Memo1->width(), memoWidth);
    // Only the width follows the window; the height and position stay.
    QCOMPARE(f.Memo1->height(), memoBefore.height());
    QCOMPARE(f.Memo1->pos(), memoBefore.topLeft());
    // The panel's rounded outline is put back by every run.
    QVERIFY(!f.Panel1->mask().isEmpty());
    QVERIFY(!f.Panel1->mask().contains(QPoint(0, 0)));
    QCOMPARE(f.mask().boundingRect(), f.rect());

    // Run again, the rule finds its limits met and changes nothing.
    f.FormResize();
    QCOMPARE(f.frameGeometry().size(), QSize(expectedWidth, expectedHeight));
    QCOMPARE(f.Memo1->width(), memoWidth);
    QVERIFY(m_pauses.isEmpty());
}

void TestForm1Window::stackingOptionKeepsTheWindow()
{
    TForm1 &f = *m_form;
    f.Memo1->setText(QStringLiteral("Zeile 1\nZeile 2"));
    f.move(70, 50);
    const QRect geometry = f.geometry();
    const QRegion outline = f.mask();
    QVERIFY(onTop(f));

    // Unticking pauses 1000 ms while still on top, then drops the style. Geometry, outline, drop
    // acceptance and text must all survive.
    f.CheckBox4->click();
    // The pause comes first; the style follows the box only after it.
    QCOMPARE(m_pauses, QList<int>{1000});
    QCOMPARE(m_onTopAtPause, QList<bool>{true});
    QVERIFY(!onTop(f));
    QVERIFY(f.isVisible());
    QCOMPARE(f.geometry(), geometry);
    QCOMPARE(f.mask(), outline);
    QVERIFY(f.acceptDrops());
    QCOMPARE(f.Memo1->text(), QStringLiteral("Zeile 1\nZeile 2"));

    f.CheckBox4->click();
    QCOMPARE(m_pauses, (QList<int>{1000, 1000}));
    QCOMPARE(m_onTopAtPause, (QList<bool>{true, false}));
    QVERIFY(onTop(f));
    QVERIFY(f.isVisible());
    QCOMPARE(f.geometry(), geometry);
    QCOMPARE(f.mask(), outline);
    QVERIFY(f.acceptDrops());

    // Setting the box to the state it has runs nothing.
    f.CheckBox4->setChecked(true);
    QCOMPARE(m_pauses.size(), 2);
}

void TestForm1Window::secondClickDuringThePause()
{
    TForm1 &f = *m_form;
    // The second click waits in the queue while the first pause blocks; the
    // first run's event pass runs it whole, then applies what the box shows.
    bool clickedAgain = false;
    // Replaces init's hook for this test. It queues a second click that the first pause's event
    // pass runs, so the box goes back to ticked.
    talvex::setPauseForTesting([&](int milliseconds) {
        m_pauses.append(milliseconds);
        if (!clickedAgain) {
            clickedAgain = true;
            QTimer::singleShot(0, f.CheckBox4, &QCheckBox::click);
        }
    });
    f.CheckBox4->click();
    QCOMPARE(m_pauses, (QList<int>{1000, 1000}));
    QVERIFY(f.CheckBox4->isChecked());
    QVERIFY(onTop(f));
}

void TestForm1Window::hideFollowsTheOption()
{
    TForm1 &f = *m_form;
    {
        // Untick without the handler, so only the hide brings the style in line.
        const QSignalBlocker quiet(f.CheckBox4);
        f.CheckBox4->setChecked(false);
    }
    QVERIFY(onTop(f));
    f.hide();
    QVERIFY(!onTop(f));
    QVERIFY(!f.isVisible());
    // Hiding applies the style without any pause.
    QVERIFY(m_pauses.isEmpty());
}

void TestForm1Window::closeSequence()
{
    ScriptedDialogs dialogs;
    TForm1 &f = *m_form;
    QVERIFY(f.acceptDrops());
    // Button13 hides the window and turns off drop acceptance without showing any dialog.
    f.Button13->click();
    QVERIFY(!f.isVisible());
    QVERIFY(!f.acceptDrops());
    QVERIFY(dialogs.shown.isEmpty());
}

void TestForm1Window::sessionEndRunsTheCloseSequence()
{
    TForm1 &f = *m_form;
    // The query answers true and runs the close steps, but leaves the window shown.
    QVERIFY(f.SessionEndQuery());
    QVERIFY(!f.acceptDrops());
    // Only asked: the window closes when the session really ends.
    QVERIFY(f.isVisible());
}

TALVEX_TEST_MAIN(TestForm1Window)

#include "tst_form1window.moc"
