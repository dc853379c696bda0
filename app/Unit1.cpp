/*
 * Defines the state shared by listing runs and the main window, TForm1. The window provides the
 * calls a run makes: showRunning, switchWatchdog, setStopLabelColour and showCount. The
 * constructor builds the controls and actions, puts the count display on Label3, connects the
 * handlers through handler() so their failures are reported, binds the drive box and opens the
 * start folder. Timer1 is the watchdog and passes Label3's caption, LastCountText and StopState to
 * watchdogTick. Label4 is the stop label: a click sets StopState, which a running listing reads
 * through ListingRun::stopState.
 */
#include "app/Unit1.h"

#include "app/CountDisplay.h"
#include "app/FolderWidgets.h"
#include "platform/CurrentFolder.h"
#include "platform/Failure.h"
#include "platform/widgets/ClickLabel.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/FailureReport.h"
#include "platform/widgets/TextWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QTimer>

namespace talvex {

// Set back to None by every ListingRun constructor; set to ByUser by a click on the stop label.
Stop StopState = Stop::None;
qint32 NameCount = 0;
// Cleared at the start of tree and catalogue runs and handed to watchdogTick on every timer tick.
QString LastCountText;
int WordSessionOpen = 0;
automation::Value WordApp;
qint32 MemoMouseY = 0;

const QColor StopLabelRunning{0, 255, 64};
const QColor StopLabelStopped{255, 0, 0};

TForm1 *Form1 = nullptr;

// CustomizeWindowHint with only the minimize and close hints leaves out a maximize button; the
// window stays above the others.
TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    createControls();
    createTextActions();
    createFolderActions();
    m_countDisplay = new CountDisplay(Label3, this);
    connectHandlers();
    // This must come before openStartFolder, so the first folderOpened already reaches the box,
    // which records the folder and selects its volume.
    DriveComboBox1->bindTo(DirectoryListBox1);
    openStartFolder();
    FormCreate();
}

void TForm1::openStartFolder()
{
    try {
        // currentFolder() is the folder enterStartFolder may have entered before the window was
        // made.
        DirectoryListBox1->openFolderAt(currentFolder());
    } catch (const Failure &) {
        // Started in a folder that is gone or closed to us: the root always opens.
        DirectoryListBox1->openFolderAt("/");
    }
}

void TForm1::connectHandlers()
{
    connect(Button1, &QPushButton::clicked, this, handler(this, &TForm1::Button1Click));
    connect(Button2, &QPushButton::clicked, this, handler(this, &TForm1::Button2Click));
    connect(Button6, &QPushButton::clicked, this, handler(this, &TForm1::Button6Click));
    connect(Button8, &QPushButton::clicked, this, handler(this, &TForm1::Button8Click));
    connect(Button9, &QPushButton::clicked, this, handler(this, &TForm1::Button9Click));
    connect(Button11, &QPushButton::clicked, this, handler(this, &TForm1::Button11Click));
    connect(Button12, &QPushButton::clicked, this, handler(this, &TForm1::Button12Click));
    connect(Button13, &QPushButton::clicked, this, handler(this, &TForm1::Button13Click));
    connect(Label4, &ClickLabel::clicked, this, handler(this, &TForm1::Label4Click));
    connect(Timer1, &QTimer::timeout, this, handler(this, &TForm1::Timer1Timer));
    connect(Button3, &QPushButton::clicked, this, handler(this, &TForm1::Button3Click));
    connect(Button4, &QPushButton::clicked, this, handler(this, &TForm1::Button4Click));
    connect(Button5, &QPushButton::clicked, this, handler(this, &TForm1::Button5Click));
    connect(Button7, &QPushButton::clicked, this, handler(this, &TForm1::Button7Click));
    connect(Button10, &QPushButton::clicked, this, handler(this, &TForm1::Button10Click));
    // Only a change by the user shows the format notice; a change from code must not.
    connect(CheckBox1, &QCheckBox::clicked, this, handler(this, &TForm1::CheckBox1Click));
    // Any change, also from code: picking files unticks and re-ticks it.
    connect(CheckBox4, &QCheckBox::toggled, this, handler(this, &TForm1::CheckBox4Click));
    watchDropsAndMouse();
    watchSessionEnd();
    watchFrame();
}

void TForm1::FormCreate()
{
    setAcceptDrops(true);

    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, QColor(243, 151, 12));
    setPalette(windowPalette);
    setAutoFillBackground(true);

    // The outline is fitted to the window's size at this point.
    setRoundedOutline(this, width(), height());

    Memo1->setPaper(QColor(168, 217, 170));

    setRoundedOutline(Panel1, Panel1->width(), Panel1->height());
    WordSessionOpen = 0;
    Memo1->clear();
}

void TForm1::setStopLabelColour(const QColor &colour)
{
    QPalette stopPalette = Label4->palette();
    stopPalette.setColor(QPalette::Window, colour);
    Label4->setPalette(stopPalette);
    // Without auto-fill a label does not paint its Window colour, so the new colour would not
    // show.
    Label4->setAutoFillBackground(true);
}

void TForm1::showCount(const QString &text)
{
    m_countDisplay->show(text);
}

void TForm1::showRunning(bool running)
{
    ActionSave->setEnabled(!running);
    ActionPrint->setEnabled(!running);
    ActionCatalogue->setEnabled(!running);
    Memo1->setPaced(running);
}

void TForm1::switchWatchdog(bool on)
{
    // QTimer::start would restart a timer that is already on.
    if (!on)
        Timer1->stop();
    else if (!Timer1->isActive())
        Timer1->start();
}

void TForm1::Button2Click()
{
    // The caption is cleared together with the text, so the count does not outlive the lines it
    // counted.
    showCount(QString());
    Memo1->clear();
}

void TForm1::Button6Click()
{
    activateWindow();
    Memo1->setFocus();
    Memo1->selectAll();
    QCoreApplication::processEvents();
}

void TForm1::Button13Click()
{
    close();
}

void TForm1::Label4Click()
{
    // The label turns red and a sound plays before the stop is requested; the run sees ByUser the
    // next time it reads its stop state.
    setStopLabelColour(StopLabelStopped);
    alertSound();
    StopState = Stop::ByUser;
}

void TForm1::Timer1Timer()
{
    // Label3's caption is always exact, so watchdogTick compares the real latest count with
    // LastCountText.
    watchdogTick(Label3->text(), LastCountText, StopState);
}

} // namespace talvex
