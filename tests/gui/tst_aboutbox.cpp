/*
 * Drives the information window of the main form through Qt Test and checks its look, behaviour,
 * links, picture and help. Before each test `init` builds a freshly shown main form. Its callback
 * creates the hidden `TAboutBox` for that form and points the global `AboutBox` at it. `cleanup`
 * releases the form and clears both pointers. For the whole run, the desktop URL handlers for
 * mail, web and file schemes go to a `UrlRecorder`, so link and help clicks are captured instead
 * of opening programs. Data-driven tests pair each `_data` function with the test of the same
 * name, which fetches one row per run.
 */
#include "app/Unit1.h"
#include "info/AboutWidgets.h"
#include "info/BuildSettings.h"
#include "info/HelpLaunch.h"
#include "info/JpegPicture.h"
#include "info/Unit2.h"
#include "listing/FolderContents.h"
#include "listing/FolderTree.h"
#include "listing/ListingTexts.h"
#include "listing/PickedFiles.h"
#include "listing/RunControl.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/TextWindow.h"
#include "support/Fixture.h"
#include "support/Form1Fixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>

using namespace talvex;

namespace {

// Grabbed pixels are compared against these with exact `QColor` equality, so a drawn pixel must
// have exactly these channel values and full alpha.
const QColor clBlue(0, 0, 255);
const QColor clSilver(192, 192, 192);
const QColor clGray(128, 128, 128);
const QColor clYellow(255, 255, 0);

// Reads the picture from the Qt resource system. A resource that cannot be opened yields an empty
// array, which the size check in `damagedJpeg_data` then reports as a failure.
QByteArray storedJpeg()
{
    QFile file(QStringLiteral(":/talvex-info.jpg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares red, green and blue separately and ignores alpha. Example: 0x102030 against 0x182838
// passes with tolerance 8 but fails with 7, since every channel differs by 8.
bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// `QVERIFY` inside a void helper only records the failure and returns from the helper, so the
// calling test keeps running. The `QFile` destructor closes and flushes the file before the caller
// reads it.
void write(const QString &path, const QByteArray &data)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The help page's examples as a browser shows them: a line break right after
// <pre> or right before </pre> is not part of the text.
QList<QStringList> pageExamples()
{
    // `TALVEX_HELP_PAGE` is a path fixed at build time. An unreadable page gives an empty list,
    // which `helpPageExamples` rejects with its `QVERIFY`.
    QFile file(QStringLiteral(TALVEX_HELP_PAGE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString page = QString::fromUtf8(file.readAll());
    // The lazy `.*?` makes each match stop at the first `</pre>`, while `DotMatchesEverything`
    // lets a block span lines. A greedy pattern would merge every block from the first `<pre>` to
    // the last `</pre>`.
    static const QRegularExpression pre(QStringLiteral("<pre>(.*?)</pre>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    QList<QStringList> examples;
    for (auto it = pre.globalMatch(page); it.hasNext();) {
        QString text = it.next().captured(1);
        // `&amp;` is decoded last so that a written `&amp;lt;` becomes `&lt;` and not `<`.
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        // Example: `<pre>\na\nb\n</pre>` captures `\na\nb\n`, which is trimmed to `a\nb` and split
        // into two lines. Only one break is removed at each end, so deliberate blank lines inside
        // a block survive.
        if (text.startsWith(QLatin1Char('\n')))
            text.remove(0, 1);
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        examples.append(text.split(QLatin1Char('\n')));
    }
    return examples;
}

// The page shortens long lines with " …": such a line stands for any longer
// line that begins with what stands before it.
bool shows(const QStringList &example, const QStringList &lines)
{
    // The ellipsis only shortens within a line, so the line counts must match exactly.
    if (example.size() != lines.size())
        return false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &shown = example[i];
        // `chopped(2)` drops the space and the ellipsis, which is a single UTF-16 unit. `qMin`
        // keeps a line shorter than two characters from asking for more than it has. Example:
        // `Jazz/Live …` gives the start `Jazz/Live`, so any line that begins with `Jazz/Live`,
        // including that exact text, matches.
        const QString start = shown.chopped(qMin<qsizetype>(2, shown.size()));
        if (shown.endsWith(QStringLiteral(" …")) ? !lines[i].startsWith(start) : shown != lines[i])
            return false;
    }
    return true;
}

// Run host that never asks to stop, only sums the names reported to it, and ignores count display
// and yields. This lets `listFolderTree` walk straight through without a window.
class QuietRun : public talvex::RunHost
{
public:
    talvex::Stop stopState() override { return m_stopState; }
    qint32 nameCount() const override { return m_nameCount; }
    void addNames(qint32 names) override { m_nameCount += names; }
    void showCount(const QString &) override {}
    void yield() override {}

private:
    talvex::Stop m_stopState = talvex::Stop::None;
    qint32 m_nameCount = 0;
};

// Tree form whose per-line setting is fixed at construction. Its heading label is the same text
// `helpPageExamples_data` passes to `folderContentsLines`, so both listing kinds use one heading.
class TreeForm : public talvex::TreeLineForm
{
public:
    explicit TreeForm(bool perLine) : m_perLine(perLine) {}
    bool perLine() const override { return m_perLine; }
    QString headingLabel() const override { return QStringLiteral("Ordnername=   "); }

private:
    bool m_perLine;
};

} // namespace

// Takes the place of the desktop's mail program, browser and help viewer.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to `QDesktopServices` for the registered schemes, in arrival order. `init`
    // clears it before each test.
    QList<QUrl> urls;

public Q_SLOTS:
    // Reached by name ("record") through `QDesktopServices::setUrlHandler`, so it must stay a slot
    // taking a `const QUrl &`.
    void record(const QUrl &url) { urls.append(url); }
};

class TestAboutBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void createdHiddenAndCentred();
    void windowAndPanelLook();
    void controls_data();
    void controls();
    void infoShowsOneWindowWithoutBlocking();
    void closeHidesAndInfoShowsItAgain();
    void staysAboveTheMainWindowAfterItsRestacking();
    void enterCloses();
    void programEndsWithTheMainWindow();
    void hoverHighlight();
    void links();
    void storedPictureDrawnStretched();
    void damagedJpeg_data();
    void damagedJpeg();
    void windowWithoutPictureStaysUsable();
    void helpPagePath_data();
    void helpPagePath();
    void helpButton();
    void helpWithoutViewerTells_data();
    void helpWithoutViewerTells();
    void helpPageExamples_data();
    void helpPageExamples();

private:
    QWidget *control(const QString &name) const;
    bool highlighted(QLabel *label) const;
    void moveOver(QWidget *widget, QPoint at);

    // Lives as long as the test object, so the handlers registered in `initTestCase` point at a
    // live object until `cleanupTestCase` removes them.
    UrlRecorder m_recorder;
    // `m_box` is created with the form passed in and is never deleted here. `cleanup` only clears
    // the pointer after the form is released.
    std::unique_ptr<TForm1> m_form;
    TAboutBox *m_box = nullptr;
};

void TestAboutBox::initTestCase()
{
    // Registered once for the whole run, not per test, because every test opens links or help
    // through these schemes.
    for (const char *scheme : {"mailto", "https", "http", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_recorder, "record");
}

void TestAboutBox::cleanupTestCase()
{
    for (const char *scheme : {"mailto", "https", "http", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

// As the program starts: the main window, then the information window, hidden.
void TestAboutBox::init()
{
    m_recorder.urls.clear();
    // The box is created inside the callback with the form, and the global `AboutBox` is pointed
    // at it. `closeHidesAndInfoShowsItAgain` relies on that global to check that the Info button
    // shows the same object again.
    m_form = shownForm1([this](TForm1 &form) {
        m_box = new TAboutBox(&form);
        AboutBox = m_box;
    });
    QVERIFY(m_form);
    // Later clicks and key presses assume the main form is the active window when a test starts.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestAboutBox::cleanup()
{
    // The form goes first, then the pointers are cleared, so no later test can reach a box that
    // belonged to an earlier form.
    m_form.reset();
    AboutBox = nullptr;
    m_box = nullptr;
}

QWidget *TestAboutBox::control(const QString &name) const
{
    // Rebuilt from the current box on each call. An unknown name yields nullptr, which `controls`
    // catches with `QVERIFY`.
    const QHash<QString, QWidget *> controls = {
        {"ProductName", m_box->ProductName}, {"Version", m_box->Version},
        {"Copyright", m_box->Copyright},     {"Label1", m_box->Label1},
        {"Label2", m_box->Label2},           {"Label3", m_box->Label3},
        {"Label4", m_box->Label4},           {"OKButton", m_box->OKButton},
    };
    return controls.value(name);
}

// Looks at what is drawn: the yellow background fills most of the label around its text.
bool TestAboutBox::highlighted(QLabel *label) const
{
    // The grab covers the label's rectangle in box coordinates, so the panel and picture that show
    // through the transparent label are included. Example: Label2 is 95×13 = 1235 pixels, so it
    // counts as highlighted only with more than 411 exactly yellow pixels.
    const QImage shot =
        m_box->grab(QRect(label->mapTo(m_box, QPoint(0, 0)), label->size())).toImage();
    int yellow = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            yellow += QColor(shot.pixel(x, y)) == clYellow;
    return yellow > shot.width() * shot.height() / 3;
}

// Through the information window, as the window system delivers it: the
// control on top at that point gets the move. (A move of the cursor could land
// on the main window, which shares the screen.)
void TestAboutBox::moveOver(QWidget *widget, QPoint at)
{
    // `mapTo` turns the widget-local point into box coordinates, which is what a move sent to the
    // box's window handle expects.
    QTest::mouseMove(m_box->windowHandle(), widget->mapTo(m_box, at));
}

void TestAboutBox::createdHiddenAndCentred()
{
    QVERIFY(m_box->isHidden());
    // The tolerance of 1 allows for rounding when centring: the width 365 is odd, so the window's
    // centre can sit half a pixel off the screen's centre.
    QCOMPARE(m_box->size(), QSize(365, 176));
    const QPoint screenCentre = m_box->screen()->availableGeometry().center();
    QVERIFY((m_box->geometry().center() - screenCentre).manhattanLength() <= 1);
}

void TestAboutBox::windowAndPanelLook()
{
    TAboutBox &box = *m_box;
    QCOMPARE(box.windowTitle(), QStringLiteral("INFO"));
    QVERIFY(box.isWindow());
    QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(box.windowFlags() & Qt::WindowStaysOnTopHint);
    // Equal minimum and maximum sizes fix the window's size.
    QCOMPARE(box.minimumSize(), box.maximumSize());
    QCOMPARE(box.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(box.font().pixelSize(), 11);

    QCOMPARE(box.Panel1->parentWidget(), &box);
    // The panel sits 4 pixels in from the left and top. Its 357×169 rectangle covers x 4..360 and
    // y 4..172, leaving blue around it.
    QCOMPARE(box.Panel1->geometry(), QRect(4, 4, 357, 169));
    QCOMPARE(box.ProgramIcon->parentWidget(), box.Panel1);
    QCOMPARE(box.ProgramIcon->geometry(), QRect(0, 4, 353, 161));
    // The picture lies under every text of the panel.
    QCOMPARE(box.Panel1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).first(),
             box.ProgramIcon);
    QVERIFY(box.OKButton->isDefault());

    // Rounded panel: its corners are cut off and show the window's blue.
    QVERIFY(!box.Panel1->mask().contains(QPoint(0, 0)));
    QVERIFY(!box.Panel1->mask().contains(QPoint(356, 168)));
    QVERIFY(box.Panel1->mask().contains(QPoint(178, 84)));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QImage shot = box.grab().toImage();
    // (1, 88) lies in the window's left border. (5, 5) lies inside the panel's rectangle but in a
    // cut-off corner. (182, 174) lies below the panel's last row, 172. All three must show the
    // window's blue.
    QCOMPARE(QColor(shot.pixel(1, 88)), clBlue);
    QCOMPARE(QColor(shot.pixel(5, 5)), clBlue);
    QCOMPARE(QColor(shot.pixel(182, 174)), clBlue);
    // Bevels along the panel's top and bottom edge, where the picture leaves
    // them free: lowered outside, raised inside.
    QCOMPARE(QColor(shot.pixel(4 + 178, 4)), clGray);
    QCOMPARE(QColor(shot.pixel(4 + 178, 5)), QColor(Qt::white));
    QCOMPARE(QColor(shot.pixel(4 + 178, 6)), clSilver);
    QCOMPARE(QColor(shot.pixel(4 + 178, 4 + 167)), clGray);
    QCOMPARE(QColor(shot.pixel(4 + 178, 4 + 168)), QColor(Qt::white));
}

void TestAboutBox::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QColor>("colour");

    const QString sans = QStringLiteral("MS Sans Serif");
    // The two caption labels keep the application palette's text colour. It is read when the rows
    // are built, so the expectation follows whatever style is running.
    const QColor windowText = QApplication::palette().color(QPalette::WindowText);
    QTest::newRow("ProductName") << "ProductName" << QRect(96, 12, 222, 18) << "Talvex"
                                 << "Arial" << 16 << true << false << clGray;
    QTest::newRow("Version") << "Version" << QRect(196, 36, 133, 16)
                             << QString::fromUtf8("Version 1.0.0.1   " TALVEX_BUILD_TAG) << sans
                             << 13 << false << false << clGray;
    QTest::newRow("Copyright") << "Copyright" << QRect(180, 60, 163, 13)
                               << QString::fromUtf8(TALVEX_MAKER_NOTICE) << sans << 11 << false
                               << false << clGray;
    QTest::newRow("Label1") << "Label1" << QRect(20, 140, 44, 13) << "E. Mail " << sans << 11
                            << false << false << windowText;
    QTest::newRow("Label2") << "Label2" << QRect(84, 138, 95, 13)
                            << QString::fromUtf8(TALVEX_MAIL_LABEL) << sans << 11 << false << false
                            << clBlue;
    QTest::newRow("Label3") << "Label3" << QRect(4, 120, 65, 13) << "Homepage " << sans << 11
                            << false << false << windowText;
    QTest::newRow("Label4") << "Label4" << QRect(84, 120, 69, 13)
                            << QString::fromUtf8(TALVEX_HOMEPAGE_LABEL) << sans << 11 << false
                            << true << clBlue;
    // The invalid colour makes `controls` skip the colour check for the button.
    QTest::newRow("OKButton") << "OKButton" << QRect(296, 140, 54, 25) << "X" << sans << 16 << false
                              << false << QColor();
}

void TestAboutBox::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(QColor, colour);

    QWidget *widget = control(name);
    QVERIFY(widget);
    // Only the close button sits directly on the window; every label lies on the panel, above the
    // picture.
    QCOMPARE(widget->parentWidget(), name == "OKButton" ? static_cast<QWidget *>(m_box)
                                                        : static_cast<QWidget *>(m_box->Panel1));
    QCOMPARE(widget->geometry(), geometry);
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), text);
        // Transparent: the picture shows through.
        QVERIFY(!label->autoFillBackground());
        QVERIFY(label->toolTip().isEmpty());
    } else {
        QCOMPARE(qobject_cast<QPushButton *>(widget)->text(), text);
    }
    const QFont font = widget->font();
    QCOMPARE(font.family(), family);
    QCOMPARE(font.pixelSize(), pixels);
    // Every control is bold, so the table has no column for it.
    QVERIFY(font.bold());
    QCOMPARE(font.italic(), italic);
    QCOMPARE(font.underline(), underline);
    if (colour.isValid())
        QCOMPARE(widget->palette().color(QPalette::WindowText), colour);
}

void TestAboutBox::infoShowsOneWindowWithoutBlocking()
{
    // Button8 is the Info button that every test uses to show the window. The second click, after
    // the main form is active again, must bring back the same window and not open a second one.
    m_form->Button8->click();
    QVERIFY(QTest::qWaitForWindowActive(m_box));
    // Kept above the main window by the window system: it belongs to it.
    QCOMPARE(m_box->windowHandle()->transientParent(), m_form->windowHandle());

    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_form->Button8->click();
    QVERIFY(QTest::qWaitForWindowActive(m_box));

    int shown = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        shown += qobject_cast<TAboutBox *>(window) && window->isVisible();
    QCOMPARE(shown, 1);
    // No modal widget and an enabled form show the window does not block. Button2 emptying Memo1
    // shows input still reaches the main form.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_form->isEnabled());
    // The main window still works while the information window is up.
    m_form->Memo1->setText(QStringLiteral("abc"));
    m_form->Button2->click();
    QVERIFY(m_form->Memo1->text().isEmpty());
    QVERIFY(m_box->isVisible());
}

void TestAboutBox::closeHidesAndInfoShowsItAgain()
{
    // A `QPointer` becomes null if its object is deleted. Checking it after the OK click shows
    // that closing hides the window and does not destroy it.
    QPointer<TAboutBox> box = m_box;
    m_form->Button8->click();
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
    m_box->OKButton->click();
    QVERIFY(box);
    QVERIFY(box->isHidden());
    QVERIFY(m_form->isVisible());
    m_form->Button8->click();
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
    // The second Info click shows the very object the global still points at.
    QCOMPARE(AboutBox, box.data());
}

// Switching "always on top" off and on shows the main window anew; the
// information window must still belong to it, or the main window covers it.
void TestAboutBox::staysAboveTheMainWindowAfterItsRestacking()
{
    // A no-op pause keeps CheckBox4's toggling from waiting. The scope guard puts the real pause
    // back even when a `QVERIFY` returns early.
    talvex::setPauseForTesting([](int) {});
    const auto realPause = qScopeGuard([] { talvex::setPauseForTesting({}); });
    m_form->Button8->click();
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
    m_form->CheckBox4->click();
    m_form->CheckBox4->click();
    QVERIFY(m_form->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Still shown: only "X" hides it.
    QVERIFY(m_box->isVisible());
    QCOMPARE(m_box->windowHandle()->transientParent(), m_form->windowHandle());
}

void TestAboutBox::enterCloses()
{
    // Covers both Return and the keypad Enter. `QTRY_COMPARE` waits after each show because focus
    // reaches the OK button only once the window is active.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        m_form->Button8->click();
        QTRY_COMPARE(QApplication::focusWidget(), m_box->OKButton);
        QTest::keyClick(QApplication::focusWidget(), key);
        QVERIFY(m_box->isHidden());
    }
    // Also when the key reaches the window itself.
    m_form->Button8->click();
    QVERIFY(QTest::qWaitForWindowActive(m_box));
    QTest::keyClick(m_box, Qt::Key_Return);
    QVERIFY(m_box->isHidden());
}

// An information window left open does not keep the program running: the
// program's loop ends when the main window closes.
void TestAboutBox::programEndsWithTheMainWindow()
{
    m_form->Button8->click();
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
    // A zero-delay timer queues the Button13 click, so it runs inside the `exec()` call below. A
    // direct click would run before the loop had started.
    QTimer::singleShot(0, m_form->Button13, &QPushButton::click);
    // If the loop still runs after 5 s, `exit(1)` ends it, and the comparison with 0 fails instead
    // of the test hanging.
    QTimer stillRunning;
    stillRunning.setSingleShot(true);
    connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stillRunning.start(5000);
    QCOMPARE(QApplication::exec(), 0);
}

void TestAboutBox::hoverHighlight()
{
    m_form->Button8->click();
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
    TAboutBox &box = *m_box;
    QVERIFY(!highlighted(box.Label2));
    QVERIFY(!highlighted(box.Label4));

    struct Step
    {
        QWidget *over;
        bool mailLit;
        bool webLit;
    };
    // Point in picture coordinates. It maps to panel (120, 135) since the picture starts at panel
    // y 4. Label4 covers panel rows 120..132 and Label2 starts at row 138, so the point lies
    // between them on bare picture.
    const QPoint pictureGap(120, 136 - 4 - 1); // between the two links
    // Read row by row, each link lights up when the pointer enters it. It stays lit while the
    // pointer crosses the button and the other labels. Only the bare picture clears both
    // highlights.
    const Step steps[] = {
        {box.Label2, true, false},   {box.OKButton, true, false},
        {box.Label4, true, true},    {box.ProductName, true, true},
        {box.Copyright, true, true}, {box.ProgramIcon, false, false},
        {box.Label4, false, true},   {box.ProgramIcon, false, false},
    };
    for (const Step &step : steps) {
        // Every control is hit at its own centre except the picture, whose centre could lie under
        // a label.
        QPoint at = step.over->rect().center();
        if (step.over == box.ProgramIcon)
            at = pictureGap;
        moveOver(step.over, at);
        QCOMPARE(highlighted(box.Label2), step.mailLit);
        QCOMPARE(highlighted(box.Label4), step.webLit);
    }

    // The highlight outlives hiding and showing.
    moveOver(box.Label2, box.Label2->rect().center());
    box.OKButton->click();
    m_form->Button8->click();
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
    QVERIFY(highlighted(box.Label2));
}

void TestAboutBox::links()
{
    m_form->Button8->click();
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
    // Both clicks must reach the recorder in this order: the mail address first, then the
    // homepage.
    QTest::mouseClick(m_box->Label2, Qt::LeftButton);
    QTest::mouseClick(m_box->Label4, Qt::LeftButton);
    QCOMPARE(m_recorder.urls.size(), 2);
    QCOMPARE(m_recorder.urls[0].toString(),
             QString::fromUtf8("mailto:" TALVEX_MAIL_ADDRESS
                               "?subject=Aus Talvex 1." TALVEX_MAIL_BUILD_TAG
                               "  &body= Hallo, bitte nur gute Botschaften!"));
    QCOMPARE(m_recorder.urls[1].toString(), QString::fromUtf8(TALVEX_HOMEPAGE));
    // A press that ends off the link opens nothing.
    QTest::mousePress(m_box->Label2, Qt::LeftButton);
    // The release at (−5, −5) lies outside the label in its own coordinates.
    QTest::mouseRelease(m_box->Label2, Qt::LeftButton, {}, QPoint(-5, -5));
    QCOMPARE(m_recorder.urls.size(), 2);
}

void TestAboutBox::storedPictureDrawnStretched()
{
    // The decoded resource must be 120×40 and equal to the image the picture control holds.
    const QImage stored = talvex::decodeJpeg(storedJpeg());
    QCOMPARE(stored.size(), QSize(120, 40));
    QCOMPARE(m_box->ProgramIcon->picture(), stored);

    m_form->Button8->click();
    QVERIFY(QTest::qWaitForWindowExposed(m_box));
    const QImage drawn = m_box->ProgramIcon->grab().toImage();
    // The drawn picture is compared against a smooth scale of the stored one to the control's
    // 353×161. A tolerance of 24 per channel allows for differences in scaling.
    const QImage expected =
        stored.scaled(353, 161, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Sample points away from the labels lying on the picture.
    for (const QPoint &p :
         {QPoint(10, 10), QPoint(40, 60), QPoint(300, 150), QPoint(340, 100), QPoint(150, 140)})
        QVERIFY2(near(drawn.pixel(p), expected.pixel(p), 24),
                 qPrintable(QStringLiteral("at %1,%2").arg(p.x()).arg(p.y())));
}

void TestAboutBox::damagedJpeg_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray jpeg = storedJpeg();
    // More than 600 bytes ensures the 300-byte row is cut inside the header, and the 500 bytes
    // used by `windowWithoutPictureStaysUsable` also cut the data short.
    QVERIFY(jpeg.size() > 600);
    QByteArray noWidth = jpeg;
    // FF C0 is the JPEG start-of-frame marker. It is followed by a two-byte length, one precision
    // byte, two height bytes and two width bytes, so bytes 7 and 8 after the marker hold the
    // width. The check `sof > 0` rejects a missing marker (−1) as well as one at the very start.
    const qsizetype sof = noWidth.indexOf(QByteArray("\xFF\xC0", 2));
    QVERIFY(sof > 0);
    noWidth[sof + 7] = 0; // width, two bytes after the height
    noWidth[sof + 8] = 0;

    // Each row must decode to a null image, which `damagedJpeg` checks, rather than throw or
    // crash.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a JPEG") << QByteArray("Talvex.html is not a picture");
    QTest::newRow("start marker only") << QByteArray("\xFF\xD8", 2);
    QTest::newRow("cut off in the header") << jpeg.left(300);
    QTest::newRow("cut off in the picture") << jpeg.left(jpeg.size() / 2);
    QTest::newRow("width 0") << noWidth;
}

void TestAboutBox::damagedJpeg()
{
    QFETCH(QByteArray, data);
    QVERIFY(talvex::decodeJpeg(data).isNull());
}

void TestAboutBox::windowWithoutPictureStaysUsable()
{
    // The first 500 bytes decode to a null image, so the control holds no picture. The panel must
    // then show silver at (40, 60), while the highlight and Return keep working.
    m_box->ProgramIcon->setPicture(talvex::decodeJpeg(storedJpeg().left(500)));
    m_form->Button8->click();
    QVERIFY(QTest::qWaitForWindowActive(m_box));
    const QImage drawn = m_box->Panel1->grab().toImage();
    QCOMPARE(QColor(drawn.pixel(40, 60)), clSilver);
    moveOver(m_box->Label4, m_box->Label4->rect().center());
    QVERIFY(highlighted(m_box->Label4));
    moveOver(m_box->ProgramIcon, QPoint(40, 60));
    QVERIFY(!highlighted(m_box->Label4));
    QTest::keyClick(m_box->OKButton, Qt::Key_Return);
    QVERIFY(m_box->isHidden());
}

void TestAboutBox::helpPagePath_data()
{
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("beside the program") << true << false << "beside";
    QTest::newRow("installed data folder") << false << true << "installed";
    QTest::newRow("both: the program's folder first") << true << true << "beside";
    QTest::newRow("missing") << false << false << "";
}

void TestAboutBox::helpPagePath()
{
    QFETCH(bool, besideProgram);
    QFETCH(bool, installed);
    QFETCH(QString, expected);

    // Builds a small install: the program at `bin/talvex` and a data folder reached from `bin/`
    // through the build's relative path. `cleanPath` resolves any `..` parts, and `startsWith`
    // keeps every write inside the temporary prefix.
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const QString program = prefix.filePath(QStringLiteral("bin/talvex"));
    write(program, "");
    const QString beside = prefix.filePath(QStringLiteral("bin/Talvex.html"));
    const QString data = QDir::cleanPath(prefix.filePath(QStringLiteral("bin/")) +
                                         QStringLiteral(TALVEX_DATA_FROM_PROGRAM));
    QVERIFY(data.startsWith(prefix.path()));
    const QString installedPage = data + QStringLiteral("/Talvex.html");
    if (besideProgram)
        write(beside, "<html></html>");
    if (installed)
        write(installedPage, "<html></html>");
    // A folder of the page's name is no page.
    if (!besideProgram)
        QVERIFY(QDir().mkpath(beside));

    // The lookup gets only the program's path. When both pages exist, the one beside the program
    // wins, as the third row expects.
    const QString found = talvex::helpPagePath(program);
    if (expected == "beside")
        QCOMPARE(found, beside);
    else if (expected == "installed")
        QCOMPARE(found, installedPage);
    else
        QVERIFY2(found.isEmpty(), qPrintable(found));
}

namespace {

// Sets PATH to the given folder alone while it lives, so that only the
// stand-ins in it are found.
class PathOnly
{
public:
    // The old value is kept and put back by the destructor. Copying is deleted so that two objects
    // cannot both restore it.
    explicit PathOnly(const QString &folder) : m_old(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(folder));
    }
    ~PathOnly() { qputenv("PATH", m_old); }
    PathOnly(const PathOnly &) = delete;
    PathOnly &operator=(const PathOnly &) = delete;

private:
    QByteArray m_old;
};

} // namespace

void TestAboutBox::helpButton()
{
    // Without xdg-open the page goes through the desktop services.
    QTemporaryDir noLauncher;
    // The empty temporary folder is the only PATH entry, so no xdg-open can be found and the click
    // must go through the desktop services. The folder is declared first, so PATH is restored
    // before it is removed.
    const PathOnly path(noLauncher.path());
    const QString page = QCoreApplication::applicationDirPath() + QStringLiteral("/Talvex.html");
    QVERIFY(!QFile::exists(page));
    m_form->Button9->click();
    QVERIFY(m_recorder.urls.isEmpty());

    // The guard deletes the page from the program's folder even when a check below fails, so later
    // runs start without it.
    const auto removePage = qScopeGuard([&] { QFile::remove(page); });
    write(page, "<html></html>");
    m_form->Button9->click();
    QCOMPARE(m_recorder.urls, QList<QUrl>{QUrl::fromLocalFile(page)});
}

// xdg-open tells only by its exit code that nothing could show the page; with
// no xdg-open and no browser the desktop services say so.
void TestAboutBox::helpWithoutViewerTells_data()
{
    // A value of 0 or more is written into the script as its exit code. The value −1 writes no
    // script at all.
    QTest::addColumn<int>("launcherExit"); // -1: no xdg-open at all
    QTest::addColumn<bool>("told");
    QTest::newRow("xdg-open shows it") << 0 << false;
    QTest::newRow("xdg-open finds no viewer") << 3 << true;
    QTest::newRow("xdg-open fails") << 4 << true;
    QTest::newRow("no xdg-open, no browser") << -1 << true;
}

void TestAboutBox::helpWithoutViewerTells()
{
    QFETCH(int, launcherExit);
    QFETCH(bool, told);

    QTemporaryDir folder;
    const QString page = folder.filePath(QStringLiteral("Talvex.html"));
    write(page, "<html></html>");
    const QString asked = folder.filePath(QStringLiteral("asked"));
    if (launcherExit >= 0) {
        const QString launcher = folder.filePath(QStringLiteral("xdg-open"));
        write(launcher,
              QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > \"${0%/*}/asked\"\nexit %1\n")
                  .arg(launcherExit)
                  .toUtf8());
        // Owner read and execute are enough for the script to be run from PATH.
        QVERIFY(QFile::setPermissions(launcher, QFile::ReadOwner | QFile::ExeOwner));
    }
    const PathOnly path(folder.path());
    // With the browser variables cleared and no file handler, nothing besides the script can show
    // the page. The guard puts the recorder back as file handler afterwards.
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    const auto handlerBack = qScopeGuard(
        [this] { QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_recorder, "record"); });
    // Captures the dialogs the code under test would show, with their kind and text, so they can
    // be counted.
    ScriptedDialogs dialogs;

    // A null pointer means no xdg-open was started. Otherwise the wait lets the launcher's exit be
    // handled before the dialogs are counted.
    QPointer<QProcess> launcher = talvex::openPage(page);
    QCOMPARE(launcher.isNull(), launcherExit < 0);
    if (launcher)
        QVERIFY(launcher->waitForFinished(30000));

    // The file the script wrote proves it was handed the page's full path.
    if (launcherExit >= 0) {
        QFile argument(asked);
        QVERIFY(argument.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(argument.readAll()), page);
    }
    // Exit code 0 must show nothing. Every other case shows exactly one error that names the page.
    QCOMPARE(dialogs.shown.size(), told ? 1 : 0);
    if (told) {
        QCOMPARE(dialogs.shown[0].kind, talvex::DialogKind::Error);
        QVERIFY2(dialogs.shown[0].text.contains(page), qPrintable(dialogs.shown[0].text));
        QVERIFY2(dialogs.shown[0].text.startsWith(QStringLiteral("Die Hilfeseite")),
                 qPrintable(dialogs.shown[0].text));
    }
}

// Each listing example of the help page is what the text window shows for
// the same folders: the lines of the program's own listings.
void TestAboutBox::helpPageExamples_data()
{
    QTest::addColumn<QStringList>("lines");

    // One folder holding a subfolder and a file. Only the per-line form gets the header lines put
    // in front, matching what the page shows.
    FolderFixture contents;
    contents.folder("Jazz");
    contents.folder("Jazz/Live");
    contents.file("Jazz/a.mp3");
    for (bool perLine : {true, false}) {
        qint32 count = 0;
        QStringList lines = talvex::folderContentsLines(
            QStringLiteral("Jazz"), contents.path("Jazz"), QStringLiteral("Ordnername=   "),
            QStringLiteral("*"), perLine, count);
        if (perLine)
            lines = talvex::contentsHeaderLines() + lines;
        QTest::addRow("folder contents, per line %d", perLine) << lines;
    }

    FolderFixture tree;
    for (const char *folder : {"Musik", "Musik/Jazz", "Musik/Pop", "Musik/Pop/1999"})
        tree.folder(folder);
    for (const char *file : {"Musik/intro.mp3", "Musik/Jazz/a.mp3", "Musik/Jazz/b.mp3",
                             "Musik/Pop/1999/c.mp3", "Musik/Pop/notes.txt"})
        tree.file(file);
    for (bool perLine : {true, false}) {
        QuietRun run;
        talvex::TreeLineList walked;
        // Walks the tree for `*.mp3` and appends the closing lines of a walk that was not stopped.
        // `replaceInStrings` swaps the temporary path for the fixed home path the page's examples
        // use.
        talvex::listFolderTree(run, TreeForm(perLine), walked, tree.path("Musik"),
                               QStringLiteral("*.mp3"), true);
        QStringList lines = walked.toList();
        lines += talvex::treeClosingLines(talvex::Stop::None);
        lines.replaceInStrings(QString::fromUtf8(tree.path("Musik")),
                               QStringLiteral("/home/anna/Musik"));
        QTest::addRow("folder tree, per line %d", perLine) << lines;
    }

    // The picked-files listing needs no folders on disk, only the two paths.
    const QStringList picked = {QStringLiteral("/home/anna/a.txt"),
                                QStringLiteral("/home/anna/b.txt")};
    for (bool perLine : {true, false})
        QTest::addRow("picked files, per line %d", perLine)
            << talvex::pickedFileLines(picked, perLine);
}

void TestAboutBox::helpPageExamples()
{
    QFETCH(QStringList, lines);
    // Lines are fed through a real text window, so the comparison is with what the window holds
    // and not with the raw list.
    talvex::TextWindow memo;
    memo.addLines(lines);
    // The window's lines as it shows them, each without its line end.
    QStringList shown;
    for (int line = 0; line < memo.lineCount(); ++line) {
        // Static, so the pattern is compiled once. It strips any run of CR and LF characters at
        // the end of each line.
        static const QRegularExpression lineEnd(QStringLiteral("[\r\n]+$"));
        shown.append(memo.text(line).remove(lineEnd));
    }

    const QList<QStringList> examples = pageExamples();
    QVERIFY(!examples.isEmpty());
    // One matching example anywhere on the page is enough. The failure message lists the lines
    // that found no match.
    const bool found =
        std::any_of(examples.begin(), examples.end(),
                    [&](const QStringList &example) { return shows(example, shown); });
    QVERIFY2(found, qPrintable(QStringLiteral("no example shows:\n") + shown.join('\n')));
}

TALVEX_TEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
