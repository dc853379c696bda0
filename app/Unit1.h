#pragma once

#include "app/ListingRun.h"
#include "app/RunWindow.h"
#include "automation/Automation.h"
#include "listing/RunControl.h"
#include "listing/TreeLines.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QMimeData;
class QPushButton;
class QTimer;

namespace talvex {

class ClickLabel;
class CountDisplay;
class DirectoryListBox;
class DriveComboBox;
class FontDialog;
class FrameWatch;
class TextWindow;

// State shared between the handlers, alive for the whole process; all
// defined in Unit1.cpp.
extern Stop StopState;        // asked for by the stop label or the watchdog, until the next run
extern qint32 NameCount;      // names counted by the walking run now under way, or the last one
extern QString LastCountText; // the count display's text at the previous watchdog tick
extern int WordSessionOpen;   // 1 while the program has a word-processor session of its own
// The word processor's application object; kept when the word processor is
// found gone, replaced by the next start, released at process end.
extern automation::Value WordApp;
extern qint32 MemoMouseY; // the mouse's last Y over the text window, in its own coordinates

// The stop label's colours: green from a run's start, red once a tree run has
// ended or the label was clicked.
extern const QColor StopLabelRunning;
extern const QColor StopLabelStopped;

// The main window. Controls keep their design names; each handler is one
// method named after its control and event. This header is the window's map:
// beside each control its caption, beside each handler the file that holds it.
// The run under way and its tree lines belong to ListingRun, which tells the
// window through RunWindow what to show.
class TForm1 : public QWidget, private RunWindow
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    // The window's outer size as designed, before the size rule first runs.
    static constexpr QSize DesignSize{537, 447};

    // Controls, made in Unit1Design.cpp, in the window's order.
    DriveComboBox *DriveComboBox1;       // the drive list
    DirectoryListBox *DirectoryListBox1; // the folder list
    QComboBox *ComboBox1;                // the file filter, "*"
    QPushButton *Button10;               // "Dateinamen >"
    QPushButton *Button13;               // "X"
    QPushButton *Button8;                // "INFO"
    QPushButton *Button9;                // "HILFE"
    QPushButton *Button2;                // "DEL>"
    QPushButton *Button6;                // "M >"
    ClickLabel *Label4;                  // "Stoppen", the stop label
    QLabel *Label3;                      // the count display
    QPushButton *Button12;               // "++>"
    QPushButton *Button11;               // " + >"
    QPushButton *Button1;                // "    >"
    TextWindow *Memo1;                   // the text window
    QFrame *Panel1;                      // the lower panel, holding the controls below
    QTimer *Timer1;                      // the watchdog, every 30 s while a run walks

    QCheckBox *CheckBox1; // "Pro Zeile listen"
    QCheckBox *CheckBox2; // "Fenster löschen"
    QCheckBox *CheckBox3; // "Autom. Markieren"
    QPushButton *Button7; // "Schrifteinstellung"
    QComboBox *ComboBox2; // the folder label, "Ordnername=   "
    QPushButton *Button5; // "Zeig Word ", hidden
    QPushButton *Button4; // "Word.Dokument"
    QLabel *Label1;       // "Talvex", greyed
    QPushButton *Button3; // "Zwischenablage"
    QCheckBox *CheckBox4; // "Fenster immer oben", the box alone

    // Dialogs, made when first needed (Unit1Design.cpp).
    QFileDialog *OpenDialog1 = nullptr;
    FontDialog *FontDialog1 = nullptr;
    // The text window's context-menu entries, with their shortcuts; off
    // while a listing runs.
    QAction *ActionSave;  // "Als Textdatei speichern …", Ctrl+S
    QAction *ActionPrint; // "Drucken …", Ctrl+P
    // The folder list's context-menu entry; off while a listing runs.
    QAction *ActionCatalogue; // "Katalog speichern …"

    // Handlers, by the file that holds them.
    // Unit1.cpp: start, clear, select all, close, stop label, watchdog.
    void FormCreate();
    void Button2Click();
    void Button6Click();
    void Button13Click();
    void Label4Click();
    void Timer1Timer();
    // Unit1Listings.cpp: the three listings.
    void Button1Click();
    void Button11Click();
    void Button12Click();
    // One call of the tree walk; Folder is a path in the file system's bytes.
    void ListFolderTree(const QByteArray &Folder, const QString &Mask, bool Recurse);
    // Unit1Input.cpp: picked and dropped files, the mouse over the text window.
    void Button10Click();
    void WMDropFiles(const QMimeData *Msg);
    void Memo1MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    // Unit1Output.cpp: clipboard, font, line format, saving, printing.
    void Button3Click();
    void Button7Click();
    void CheckBox1Click();
    void ActionSaveExecute();
    void ActionPrintExecute();
    // Unit1Catalogue.cpp: the open folder's catalogue into a file.
    void SaveCatalogueClick();
    // Unit1Word.cpp: the word-processor document.
    void Button4Click();
    void Button5Click();
    // Unit1Info.cpp: information window and help.
    void Button8Click();
    void Button9Click();
    // Unit1Window.cpp: size, stacking, hiding, closing.
    void FormResize();
    void CheckBox4Click();
    void FormHide();
    void FormCloseQuery(bool &CanClose);
    // The session manager asks whether the session may end: the close sequence answers.
    bool SessionEndQuery();
    // Shows the window centred on its screen at the size the size rule gives it.
    void showCentred();

    // Sets the count display's caption: exact at once, painted at most every
    // few milliseconds.
    void showCount(const QString &text) override;

    // The lines of the tree run under way: a view of that run's own lines.
    static TreeLineList *TreeLines() { return ListingRun::currentTreeLines(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Creation steps (Unit1Design.cpp).
    void createControls();
    void createFolderControls();
    void createCommandControls();
    void createPanelControls();
    void applyTabOrder();
    void createTextActions();
    void createFolderActions();
    void createOpenDialog();
    void createFontDialog();
    // Wiring (Unit1.cpp).
    void connectHandlers();
    void openStartFolder();

    // What a listing run shows (Unit1.cpp).
    void showRunning(bool running) override;
    void switchWatchdog(bool on) override;
    void setStopLabelColour(const QColor &colour) override;

    // Listings' steps (Unit1Listings.cpp).
    void offerToClearFullWindow();
    void moveTreeLines(ListingRun &run);

    // Input (Unit1Input.cpp).
    void watchDropsAndMouse();
    void dragOver(const QPoint &position, Qt::KeyboardModifiers modifiers);
    // Escape during a walking run does what a click on the stop label does.
    bool stopKey(QEvent *event);

    // Window steps (Unit1Window.cpp).
    void watchSessionEnd();
    void watchFrame();
    void stackingStep();
    void setStaysOnTop(bool onTop);
    void paintPendingNow();
    // The frame geometry: frame and title bar included, where a window
    // manager gives the window a frame.
    QRect outerGeometry() const;
    // Runs the size rule when the outer size has changed without a resize
    // event: a window manager's frame came or changed.
    void outerSizeMayHaveChanged();
    void centreOnScreen();
    void setOuterHeight(int height);
    void setOuterWidth(int width);

    // Set while the stacking style is changed: the window is hidden and shown
    // again then, which is no hide or size change of the user's.
    bool m_restacking = false;
    // The outer size the size rule last ran for.
    QSize m_ruledOuterSize;
    // Shown centred, and not yet sized and centred again in a window manager's frame.
    bool m_awaitingFirstFrame = false;
    CountDisplay *m_countDisplay = nullptr;
    FrameWatch *m_frameWatch = nullptr;
};

extern TForm1 *Form1;

} // namespace talvex
