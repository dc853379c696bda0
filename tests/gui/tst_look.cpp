// The windows' look as the table fixes it, whatever the desktop: captions that
// fit their controls with the fonts the program really uses, and the table's
// colours under a dark theme.
#include "app/FolderWidgets.h"
#include "app/Unit1.h"
#include "info/AboutWidgets.h"
#include "info/Unit2.h"
#include "platform/widgets/ClickLabel.h"
#include "platform/widgets/TextWindow.h"
#include "support/Form1Fixture.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

using namespace talvex;

namespace {

// The width the style leaves for the caption inside the control's size.
int contentWidth(QWidget *control, QString *caption)
{
    // initFrom copies the control's state, direction, palette and font, and the full rect is set
    // so the style works out the contents area for the control's real size.
    QStyleOptionButton option;
    option.initFrom(control);
    option.rect = control->rect();
    if (auto *button = qobject_cast<QPushButton *>(control)) {
        *caption = button->text();
        option.text = *caption;
        // The style can reserve extra frame space for default and auto-default buttons, so leaving
        // these features out could overstate the room.
        if (button->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (button->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        return control->style()
            ->subElementRect(QStyle::SE_PushButtonContents, &option, control)
            .width();
    }
    // For a check box the contents rect excludes the indicator, so the room is only what is left
    // beside the box.
    if (auto *box = qobject_cast<QCheckBox *>(control)) {
        *caption = box->text();
        option.text = *caption;
        return control->style()
            ->subElementRect(QStyle::SE_CheckBoxContents, &option, control)
            .width();
    }
    // Any control that is not a button or check box is treated as a label, so callers must pass
    // only these three types, as overruns does.
    auto *label = qobject_cast<QLabel *>(control);
    *caption = label->text();
    // contentsRect already leaves out the frame and contents margins; the label's margin applies
    // on both sides, hence twice.
    return label->contentsRect().width() - 2 * label->margin();
}

// Returns one message for each button, check box or label whose caption is wider than its room; an
// empty list means every caption fits.
QStringList overruns(QWidget *window, const QList<QWidget *> &exempt)
{
    QStringList found;
    // findChildren searches recursively, so controls nested inside frames and panels are checked
    // too.
    for (QWidget *control : window->findChildren<QWidget *>()) {
        // The dialogs the window owns are windows of their own.
        if (exempt.contains(control) || control->window() != window ||
            !(qobject_cast<QPushButton *>(control) || qobject_cast<QCheckBox *>(control) ||
              qobject_cast<QLabel *>(control)))
            continue;
        QString caption;
        const int room = contentWidth(control, &caption);
        // A control with no caption has nothing that could overrun.
        if (caption.isEmpty())
            continue;
        // The control's own font metrics are used, so the width reflects the font that control
        // really has and not the application font.
        const int needed = control->fontMetrics().horizontalAdvance(caption);
        // Logs every measured control; pixelSize is -1 when the font's size was given in points.
        qInfo("%-20s %3d of %3d px, %s %dpx", qPrintable(caption), needed, room,
              qPrintable(QFontInfo(control->font()).family()), control->font().pixelSize());
        // A caption needing 54 px with 50 px of room gives "needs 54 px, has 50"; an exact fit
        // passes.
        if (needed > room)
            found
                << QStringLiteral("\"%1\" needs %2 px, has %3").arg(caption).arg(needed).arg(room);
    }
    return found;
}

// Starts from a default palette and overrides only these roles, so the others keep their defaults.
QPalette darkDesktopPalette()
{
    QPalette dark;
    const QColor face(53, 53, 53), base(35, 35, 35), light(238, 238, 238);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        dark.setColor(role, face);
    dark.setColor(QPalette::Base, base);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, light);
    // Only disabled WindowText is set here; the other groups take the light text colour set above.
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 110, 110));
    return dark;
}

// Counts pixels whose qGray level is under the threshold: a grey of 110 counts for 180 but not for
// 100.
int darkPixels(const QImage &image, int below)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < below;
    return n;
}

} // namespace

class TestLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and row, restoring the captured palette so a dark palette does
    // not leak into later tests.
    void cleanup() { QApplication::setPalette(m_desktop); }

    void mainWindowCaptionsFit();
    void informationWindowCaptionsFit();
    void tableColoursInDarkTheme_data();
    void tableColoursInDarkTheme();
    void panelTitleShowsDisabled();

private:
    // Captured when the test object is built, before any test has changed the application palette.
    const QPalette m_desktop = QApplication::palette();
};

void TestLook::mainWindowCaptionsFit()
{
    auto form = shownForm1();
    QVERIFY(form);
    // Its 17-pixel width cuts the caption off so that only the box shows.
    const QStringList found = overruns(form.get(), {form->CheckBox4});
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1String("; "))));
}

void TestLook::informationWindowCaptionsFit()
{
    // Made without a parent, so it is its own window and overruns counts its controls.
    TAboutBox about;
    const QStringList found = overruns(&about, {});
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1String("; "))));
}

void TestLook::tableColoursInDarkTheme_data()
{
    // The role is stored as an int and cast back to QPalette::ColorRole when compared.
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");
    const QColor black(0, 0, 0);
    QTest::newRow("drive selector text") << "DriveComboBox1" << int(QPalette::Text) << black;
    QTest::newRow("drive selector caption")
        << "DriveComboBox1" << int(QPalette::ButtonText) << black;
    QTest::newRow("drive selector")
        << "DriveComboBox1" << int(QPalette::Base) << QColor(255, 255, 0);
    QTest::newRow("folder list") << "DirectoryListBox1" << int(QPalette::Text) << black;
    QTest::newRow("filter box") << "ComboBox1" << int(QPalette::Text) << QColor(0, 0, 128);
    QTest::newRow("folder label box") << "ComboBox2" << int(QPalette::Text) << QColor(0, 255, 0);
    QTest::newRow("count display") << "Label3" << int(QPalette::WindowText) << black;
    QTest::newRow("stop label") << "Label4" << int(QPalette::WindowText) << QColor(128, 0, 0);
    // Each of the four check boxes yields three rows, named like "CheckBox1 caption".
    for (const char *box : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"}) {
        QTest::addRow("%s caption", box) << box << int(QPalette::WindowText) << black;
        QTest::addRow("%s mark", box) << box << int(QPalette::Text) << black;
        QTest::addRow("%s box", box) << box << int(QPalette::Base) << QColor(206, 206, 206);
    }
    QTest::newRow("panel button") << "Button3" << int(QPalette::ButtonText) << black;
    QTest::newRow("about: mail caption") << "about Label1" << int(QPalette::WindowText) << black;
    QTest::newRow("about: homepage caption")
        << "about Label3" << int(QPalette::WindowText) << black;
    QTest::newRow("about: version")
        << "about Version" << int(QPalette::WindowText) << QColor(128, 128, 128);
}

void TestLook::tableColoursInDarkTheme()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QColor, colour);
    // Set before the windows are made, as a dark desktop theme gives it.
    QApplication::setPalette(darkDesktopPalette());
    auto form = shownForm1();
    QVERIFY(form);
    // Declared after the form, so it is destroyed before its parent.
    TAboutBox about(form.get());
    const QMap<QString, QWidget *> controls = {
        {QStringLiteral("DriveComboBox1"), form->DriveComboBox1},
        {QStringLiteral("DirectoryListBox1"), form->DirectoryListBox1},
        {QStringLiteral("ComboBox1"), form->ComboBox1},
        {QStringLiteral("ComboBox2"), form->ComboBox2},
        {QStringLiteral("Label3"), form->Label3},
        {QStringLiteral("Label4"), form->Label4},
        {QStringLiteral("CheckBox1"), form->CheckBox1},
        {QStringLiteral("CheckBox2"), form->CheckBox2},
        {QStringLiteral("CheckBox3"), form->CheckBox3},
        {QStringLiteral("CheckBox4"), form->CheckBox4},
        {QStringLiteral("Button3"), form->Button3},
        {QStringLiteral("about Label1"), about.Label1},
        {QStringLiteral("about Label3"), about.Label3},
        {QStringLiteral("about Version"), about.Version},
    };
    // value gives nullptr for a name missing from the map, so a misspelt row fails here instead of
    // crashing.
    QWidget *widget = controls.value(control);
    QVERIFY(widget);
    // Both the focused and unfocused groups must carry the table's colour; the disabled group is
    // not checked.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        QCOMPARE(widget->palette().color(group, QPalette::ColorRole(role)), colour);
}

void TestLook::panelTitleShowsDisabled()
{
    // A fresh form is made under the desktop palette and again under the dark one, so the greying
    // must hold in both.
    for (const QPalette &desktop : {m_desktop, darkDesktopPalette()}) {
        QApplication::setPalette(desktop);
        auto form = shownForm1();
        QVERIFY(form);
        QVERIFY(!form->Label1->isEnabled());
        // Greyed: no pixel of the title is as dark as its enabled black.
        const QImage title = form->Label1->grab().toImage();
        // Every pixel of the grab, background included, must be at grey level 100 or above, and at
        // least one below 180, so the title is drawn but not dark.
        QCOMPARE(darkPixels(title, 100), 0);
        QVERIFY(darkPixels(title, 180) > 0);
    }
}

TALVEX_TEST_MAIN(TestLook)
#include "tst_look.moc"
