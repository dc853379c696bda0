// The windows used without a mouse: Enter on a focused button, Escape on the
// information window, a focus frame that shows, and names a screen reader says.
#include "app/Unit1.h"
#include "info/Unit2.h"
#include "platform/widgets/TextWindow.h"
#include "support/Form1Fixture.h"
#include "support/TestMain.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace talvex;

namespace {

int pixelsOf(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

// The focusable controls of the window itself, not of the dialogs it owns.
void collectFocusable(QAccessibleInterface *node, QWidget *window,
                      QList<QAccessibleInterface *> &found)
{
    if (!node)
        return;
    auto *widget = qobject_cast<QWidget *>(node->object());
    if (widget && widget->window() != window)
        return;
    if (widget && node->state().focusable && widget->isVisibleTo(window))
        found.append(node);
    for (int i = 0; i < node->childCount(); ++i)
        collectFocusable(node->child(i), window, found);
}

// On Linux Qt gives a combo box's current text as its name (a screen reader
// takes the name from the accessible name set or a label); its edit line and
// every other control give their own.
QString spokenName(QAccessibleInterface *control)
{
    if (auto *combo = qobject_cast<QComboBox *>(control->object()))
        return combo->accessibleName();
    return control->text(QAccessible::Name);
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_form = shownForm1();
        QVERIFY(m_form);
    }
    void cleanup() { m_form.reset(); }

    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void everyButtonTakesEnter();
    void escapeHidesTheInformationWindow_data();
    void escapeHidesTheInformationWindow();
    void focusFrameShows_data();
    void focusFrameShows();
    void everyFocusableControlHasASpokenName();

private:
    std::unique_ptr<TForm1> m_form;
};

void TestKeyboard::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TestKeyboard::enterPressesTheFocusedButton()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    TForm1 &f = *m_form;
    f.Memo1->addLines({QStringLiteral("eins"), QStringLiteral("zwei")});

    // "M >" selects all, "DEL>" clears: each by Enter alone.
    f.Button6->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.Button6, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(f.Memo1->hasSelectedText());
    f.Button2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.Button2, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.Memo1->lineCount(), 0);

    TAboutBox about(&f);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::keyClick(about.OKButton, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(about.isHidden());
}

// A button added later must take Enter too.
void TestKeyboard::everyButtonTakesEnter()
{
    TAboutBox about(m_form.get());
    for (QWidget *window : {static_cast<QWidget *>(m_form.get()), static_cast<QWidget *>(&about)}) {
        for (QPushButton *button : window->findChildren<QPushButton *>()) {
            if (button->window() != window)
                continue; // a button of a dialog the window owns
            QVERIFY2(button->autoDefault() || button->isDefault(), qPrintable(button->text()));
        }
    }
}

void TestKeyboard::escapeHidesTheInformationWindow_data()
{
    QTest::addColumn<bool>("onButton");
    QTest::newRow("focus on X") << true;
    QTest::newRow("focus on the window") << false;
}

void TestKeyboard::escapeHidesTheInformationWindow()
{
    QFETCH(bool, onButton);
    TAboutBox about(m_form.get());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::keyClick(onButton ? static_cast<QWidget *>(about.OKButton) : &about, Qt::Key_Escape);
    QVERIFY(about.isHidden());
}

void TestKeyboard::focusFrameShows_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("INFO") << "INFO";
    QTest::newRow("HILFE") << "HILFE";
    QTest::newRow("Zwischenablage") << "Zwischenablage";
}

// The frame is drawn in the button's text colour, dotted, inside its edge.
void TestKeyboard::focusFrameShows()
{
    QFETCH(QString, caption);
    QPushButton *button = nullptr;
    for (QPushButton *candidate : m_form->findChildren<QPushButton *>())
        if (candidate->text() == caption)
            button = candidate;
    QVERIFY(button);
    const QRgb text = button->palette().color(QPalette::ButtonText).rgb();
    // As after a Tab: the focus frame is drawn for keyboard focus only.
    m_form->setAttribute(Qt::WA_KeyboardFocusChange);
    m_form->Memo1->setFocus(Qt::TabFocusReason);
    const int without = pixelsOf(button->grab().toImage(), text);
    button->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button->hasFocus());
    const int with = pixelsOf(button->grab().toImage(), text);
    // A good part of the dotted run around a 45 x 21 button.
    QVERIFY2(with - without >= 25, qPrintable(QStringLiteral("%1 -> %2").arg(without).arg(with)));
}

void TestKeyboard::everyFocusableControlHasASpokenName()
{
    QList<QAccessibleInterface *> focusable;
    collectFocusable(QAccessible::queryAccessibleInterface(m_form.get()), m_form.get(), focusable);
    QVERIFY(focusable.size() >= 20);
    // A word, not a symbol caption ("++>", "M >") or a design name ("CheckBox4").
    const QRegularExpression word(QStringLiteral("\\p{Ll}{3,}"));
    const QRegularExpression designName(QStringLiteral("^[A-Za-z]+[0-9]+$"));
    QStringList unnamed;
    for (QAccessibleInterface *control : focusable) {
        const QString name = spokenName(control);
        if (!name.contains(word) || name.contains(designName))
            unnamed << QStringLiteral("%1 \"%2\"")
                           .arg(QString::fromLatin1(control->object()->metaObject()->className()),
                                name);
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
    // The hints stay what the screen reader gives as the description.
    QCOMPARE(
        QAccessible::queryAccessibleInterface(m_form->Button12)->text(QAccessible::Description),
        QStringLiteral("ORDNER + UNTERORDNER + DATEINAMEN"));
    QCOMPARE(QAccessible::queryAccessibleInterface(m_form->Button12)->text(QAccessible::Name),
             QStringLiteral("Ordner, Unterordner und Dateinamen auflisten"));
}

TALVEX_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
