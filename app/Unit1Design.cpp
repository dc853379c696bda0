// The main window's creation steps: its controls (places, sizes, captions,
// hints, colours, fonts, initial states, tab order), the text window's
// actions and the dialogs.
#include "app/Unit1.h"

#include "app/FolderWidgets.h"
#include "output/FontDialog.h"
#include "platform/widgets/ClickLabel.h"
#include "platform/widgets/DesignStyle.h"
#include "platform/widgets/FailureReport.h"
#include "platform/widgets/TextWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace talvex {

namespace {

template <typename Widget> Widget *place(Widget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
    return widget;
}

QPushButton *button(QWidget *parent, const char *caption, QRect geometry, const QFont &font)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setGeometry(geometry);
    b->setFont(font);
    // Enter and the keypad's Enter press the focused button, as Space does;
    // outside a dialog this makes no button the window's default.
    b->setAutoDefault(true);
    return b;
}

QCheckBox *checkBox(QWidget *parent, const char *caption, QRect geometry)
{
    auto *box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setGeometry(geometry);
    box->setChecked(true);
    return box;
}

// A control the table colours keeps its look in a dark desktop theme too: the
// text is the table's or black. Disabled text stays the style's, greyed.
void setColours(QWidget *widget, const QColor &background, const QColor &text = clBlack)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
        palette.setColor(role, background);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (QPalette::ColorRole role :
             {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            palette.setColor(group, role, text);
    }
    widget->setPalette(palette);
}

void setHint(QWidget *widget, const char *hint)
{
    widget->setToolTip(QString::fromUtf8(hint));
}

// What a screen reader says for the control: the captions are symbols ("++>",
// "M >") or cut off ("CheckBox4"). The hint stays its description.
void setSpokenName(QWidget *widget, const char *name)
{
    widget->setAccessibleName(QString::fromUtf8(name));
}

} // namespace

void TForm1::createControls()
{
    setWindowTitle(QStringLiteral("Talvex"));
    setWindowIcon(QIcon(QStringLiteral(":/talvex.png")));
    setFont(pixelFont(11));
    resize(DesignSize);

    createFolderControls();
    createCommandControls();

    Memo1 = place(new TextWindow(this), 224, 4, 289, 313);
    Memo1->setTextFont(pixelFont(11), clBlack);
    setSpokenName(Memo1, "Textfenster mit der Auflistung");

    Panel1 = place(new QFrame(this), 4, 328, 505, 57);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    setColours(Panel1, QColor(206, 206, 206));

    Timer1 = new QTimer(this);
    Timer1->setInterval(30000);

    createPanelControls();
    applyTabOrder();
}

// The left column: where the folder is chosen and what the filter lets through.
void TForm1::createFolderControls()
{
    DriveComboBox1 = place(new DriveComboBox(this), 4, 4, 177, 19);
    setColours(DriveComboBox1, clYellow);
    setSpokenName(DriveComboBox1, "Datenträger wählen");

    DirectoryListBox1 = place(new DirectoryListBox(this), 4, 24, 177, 265);
    setColours(DirectoryListBox1, QColor(120, 135, 194), clBlack);
    DirectoryListBox1->setFont(pixelFont(11));
    setSpokenName(DirectoryListBox1, "Ordnerliste");

    ComboBox1 = place(new QComboBox(this), 4, 296, 121, 21);
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("*"), QStringLiteral("*.*"), QStringLiteral("*.MP3"),
                         QStringLiteral("*.JPG"), QStringLiteral("*.MPG"),
                         QStringLiteral("*.TXT")});
    ComboBox1->setCurrentText(QStringLiteral("*"));
    ComboBox1->setFont(pixelFont(11, true));
    setColours(ComboBox1, QColor(168, 255, 255), clNavy);
    setHint(ComboBox1, "DATEI-FILTER");
    setSpokenName(ComboBox1, "Dateifilter");
    setSpokenName(ComboBox1->lineEdit(), "Dateifilter");

    Button10 = button(this, "Dateinamen >", {132, 296, 89, 25}, pixelFont(11, true));
    setHint(Button10, "DATEINAMEN AUS EIN ORDNER");
    setSpokenName(Button10, "Dateinamen aus einem Ordner wählen und auflisten");
}

// The middle column: the commands, the stop label and the count display.
void TForm1::createCommandControls()
{
    Button13 = button(this, "X", {184, 4, 37, 25}, pixelFont(11, true));
    setHint(Button13, "ENDE AUS");
    setSpokenName(Button13, "Talvex beenden");
    Button8 = button(this, "INFO", {180, 38, 45, 21}, pixelFont(11));
    Button9 = button(this, "HILFE", {180, 60, 45, 21}, pixelFont(11));
    setSpokenName(Button8, "Informationen über Talvex");
    setSpokenName(Button9, "Hilfe öffnen");
    Button2 = button(this, "DEL>", {184, 92, 41, 25}, pixelFont(16));
    setHint(Button2, "ALLE LÖSCHEN");
    setSpokenName(Button2, "Textfenster leeren");
    Button6 = button(this, "M >", {184, 136, 41, 25}, pixelFont(13, true));
    setHint(Button6, "ALLE MARKIEREN");
    setSpokenName(Button6, "Ganzen Text markieren");

    Label4 = place(new ClickLabel(QStringLiteral("Stoppen"), this), 180, 168, 48, 13);
    Label4->setFont(pixelFont(11, true));
    // No fill of its own until a run colours it: it shows the window's colour.
    QPalette stopPalette = Label4->palette();
    stopPalette.setColor(QPalette::WindowText, clMaroon);
    Label4->setPalette(stopPalette);
    setHint(Label4, "FUNKTION STOPPEN");
    setSpokenName(Label4, "Auflistung stoppen");

    Label3 = new QLabel(this);
    // Window text on the window's orange, black in a dark theme too.
    QPalette countPalette = Label3->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        countPalette.setColor(group, QPalette::WindowText, clBlack);
    Label3->setPalette(countPalette);
    Label3->move(188, 192);
    Label3->adjustSize();
    setHint(Label3, "EINGELESEN");
    setSpokenName(Label3, "Anzahl eingelesener Namen");

    Button12 = button(this, "++>", {184, 208, 37, 29}, pixelFont(19, true));
    setHint(Button12, "ORDNER + UNTERORDNER + DATEINAMEN");
    setSpokenName(Button12, "Ordner, Unterordner und Dateinamen auflisten");
    Button11 = button(this, " + >", {180, 240, 41, 25}, pixelFont(19, true));
    setHint(Button11, "ORDNER UND DATEINAMEN");
    setSpokenName(Button11, "Ordner und Dateinamen auflisten");
    Button1 = button(this, "    >", {180, 268, 41, 25}, pixelFont(19, true));
    setHint(Button1, "ORDNERNAMEN");
    setSpokenName(Button1, "Ordnernamen auflisten");
}

void TForm1::createPanelControls()
{
    CheckBox1 = checkBox(Panel1, "Pro Zeile listen", {8, 4, 105, 13});
    CheckBox2 = checkBox(Panel1, "Fenster löschen", {8, 20, 97, 13});
    CheckBox3 = checkBox(Panel1, "Autom. Markieren", {8, 36, 105, 17});
    setSpokenName(CheckBox1, "Ordnerinhalt pro Zeile listen");
    setSpokenName(CheckBox2, "Textfenster vor jeder Auflistung löschen");
    setSpokenName(CheckBox3, "Auflistung automatisch markieren");
    Button7 = button(Panel1, "Schrifteinstellung", {116, 4, 97, 25}, pixelFont(11));
    setSpokenName(Button7, "Schrift des Textfensters einstellen");

    ComboBox2 = place(new QComboBox(Panel1), 116, 32, 97, 21);
    ComboBox2->setEditable(true);
    ComboBox2->addItems({QStringLiteral("Ordnername =   "), QStringLiteral("Interpret > "),
                         QStringLiteral("---->>  "), QStringLiteral("......  ")});
    ComboBox2->setCurrentText(QStringLiteral("Ordnername=   "));
    ComboBox2->setFont(pixelFont(11));
    setColours(ComboBox2, clBlack, clLime);
    ComboBox2->lineEdit()->setCursorPosition(0);
    setHint(ComboBox2, "BEZEICHNER FÜR ORDNER");
    setSpokenName(ComboBox2, "Bezeichner für Ordner");
    setSpokenName(ComboBox2->lineEdit(), "Bezeichner für Ordner");

    Button5 = button(Panel1, "Zeig Word ", {232, 4, 81, 17}, pixelFont(11));
    Button5->hide();
    setSpokenName(Button5, "Textdokument zeigen");
    Button4 = button(Panel1, "Word.Dokument", {232, 28, 101, 25}, pixelFont(11));
    setHint(Button4, "IN WORD-DOKUMENT");
    setSpokenName(Button4, "In ein Textdokument übernehmen");

    Label1 = place(new QLabel(QStringLiteral("Talvex"), Panel1), 320, 8, 158, 13);
    Label1->setFont(pixelFont(11, true, true));
    setColours(Label1, QColor(206, 206, 206), clBlack);
    // Greyed as a disabled caption is, whatever grey the desktop theme uses.
    QPalette titlePalette = Label1->palette();
    titlePalette.setColor(QPalette::Disabled, QPalette::WindowText, clGray);
    Label1->setPalette(titlePalette);
    Label1->setEnabled(false);

    Button3 = button(Panel1, "Zwischenablage", {340, 28, 129, 25}, pixelFont(11));
    setHint(Button3, "IN DIE ZWISCHENABLAGE");
    setSpokenName(Button3, "In die Zwischenablage kopieren");
    // The 17-pixel width cuts the caption off so that only the box shows.
    CheckBox4 = checkBox(Panel1, "CheckBox4", {480, 32, 17, 21});
    setHint(CheckBox4, "Fenster immer oben");
    setSpokenName(CheckBox4, "Fenster immer oben");
}

void TForm1::applyTabOrder()
{
    // Panel1 comes first in the window's order, so its own order leads the chain.
    const QList<QWidget *> chain = {
        Button3,   Button4,   Button5,   Button7,           CheckBox1,      CheckBox2,
        CheckBox3, ComboBox2, CheckBox4, Button1,           Button2,        Button6,
        Button8,   Button9,   ComboBox1, DirectoryListBox1, DriveComboBox1, Button10,
        Button11,  Button12,  Memo1,     Button13,
    };
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
    for (QLabel *label : {Label1, Label3, static_cast<QLabel *>(Label4)})
        label->setFocusPolicy(Qt::NoFocus);
}

// The dialogs are made when first used, not with the window: a file dialog
// reads its folder as it is made, every entry and its type, which in a folder
// of a million files kept the window from the screen for many seconds.
void TForm1::createOpenDialog()
{
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setFileMode(QFileDialog::ExistingFiles);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setSizeGripEnabled(false);
}

void TForm1::createFontDialog()
{
    // Nothing but this dialog changes the text window's font, so the text
    // window's font now is the one the dialog would have kept since the start.
    FontDialog1 = new FontDialog(this);
    FontDialog1->setFontAndColour(Memo1->textFont(), Memo1->textColour());
}

void TForm1::createTextActions()
{
    ActionSave = new QAction(QStringLiteral("Als Textdatei speichern …"), this);
    ActionSave->setShortcut(QKeySequence::Save);
    ActionPrint = new QAction(QStringLiteral("Drucken …"), this);
    ActionPrint->setShortcut(QKeySequence::Print);
    for (QAction *action : {ActionSave, ActionPrint}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    connect(ActionSave, &QAction::triggered, this, handler(this, &TForm1::ActionSaveExecute));
    connect(ActionPrint, &QAction::triggered, this, handler(this, &TForm1::ActionPrintExecute));
    Memo1->addContextActions({ActionSave, ActionPrint});
}

void TForm1::createFolderActions()
{
    ActionCatalogue = new QAction(QStringLiteral("Katalog speichern …"), this);
    connect(ActionCatalogue, &QAction::triggered, this, handler(this, &TForm1::SaveCatalogueClick));
    DirectoryListBox1->addAction(ActionCatalogue);
    DirectoryListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
}

} // namespace talvex
