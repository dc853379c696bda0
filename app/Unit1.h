#pragma once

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
class ListingRun;
class TextWindow;

// State shared between the handlers, alive for the whole process.
extern Stop StopState;        // asked for by the stop label or the watchdog, until the next run
extern qint32 NameCount;      // names counted by the walking run now under way, or the last one
extern QString LastCountText; // the count display's text at the previous watchdog tick
extern int WordSessionOpen;   // 1 while the program has a word-processor session of its own
// The word processor's application object; kept when the word processor is
// found gone, replaced by the next start, released at process end.
extern automation::Value WordApp;
extern qint32 MemoMouseY; // the mouse's last Y over the text window, in its own coordinates

extern const QColor StopLabelRunning;
extern const QColor StopLabelStopped;

// The main window. Controls keep their design names; each handler is one
// method named after its control and event.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    // The window's outer size as designed, before the size rule first runs.
    static constexpr QSize DesignSize{537, 447};

    DriveComboBox *DriveComboBox1;
    DirectoryListBox *DirectoryListBox1;
    QComboBox *ComboBox1;
    QPushButton *Button10;
    QPushButton *Button13;
    QPushButton *Button8;
    QPushButton *Button9;
    QPushButton *Button2;
    QPushButton *Button6;
    ClickLabel *Label4;
    QLabel *Label3;
    QPushButton *Button12;
    QPushButton *Button11;
    QPushButton *Button1;
    TextWindow *Memo1;
    QFrame *Panel1;
    QTimer *Timer1;

    QCheckBox *CheckBox1;
    QCheckBox *CheckBox2;
    QCheckBox *CheckBox3;
    QPushButton *Button7;
    QComboBox *ComboBox2;
    QPushButton *Button5;
    QPushButton *Button4;
    QLabel *Label1;
    QPushButton *Button3;
    QCheckBox *CheckBox4;

    // Made when first needed.
    QFileDialog *OpenDialog1 = nullptr;
    FontDialog *FontDialog1 = nullptr;
    // The text window's context-menu entries for saving and printing, with
    // their shortcuts; off while a listing runs.
    QAction *ActionSave;
    QAction *ActionPrint;

    void FormCreate();
    void Button1Click();
    void Button11Click();
    void Button12Click();
    // One call of the tree walk; Folder is a path in the file system's bytes.
    void ListFolderTree(const QByteArray &Folder, const QString &Mask, bool Recurse);
    void Button2Click();
    void Button6Click();
    void Button8Click();
    void Button9Click();
    void Button13Click();
    void Label4Click();
    void Timer1Timer();

    void FormResize();
    // Shows the window centred on its screen at the size the size rule gives it.
    void showCentred();
    void CheckBox4Click();
    void FormHide();
    void FormCloseQuery(bool &CanClose);
    // The session manager asks whether the session may end: the close sequence answers.
    bool SessionEndQuery();

    void Button10Click();
    void WMDropFiles(const QMimeData *Msg);
    void Memo1MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);

    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button7Click();
    void CheckBox1Click();
    void ActionSaveExecute();
    void ActionPrintExecute();

    // Sets the count display's caption: exact at once, painted at most every
    // few milliseconds.
    void showCount(const QString &text);

    // The lines of the tree run under way; each run keeps its own and puts
    // back the one of a run it interrupted.
    TreeLineList *TreeLines = nullptr;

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
    void createOpenDialog();
    void createFontDialog();
    void createTextActions();
    void watchDropsAndMouse();
    void watchSessionEnd();
    void stackingStep();
    void setStaysOnTop(bool onTop);
    void paintPendingNow();
    void watchFrame();
    // The frame geometry: frame and title bar included, where a window
    // manager gives the window a frame.
    QRect outerGeometry() const;
    // Runs the size rule when the outer size has changed without a resize
    // event: a window manager's frame came or changed.
    void outerSizeMayHaveChanged();
    void centreOnScreen();
    void setOuterHeight(int height);
    void setOuterWidth(int width);
    void dragOver(const QPoint &position, Qt::KeyboardModifiers modifiers);
    // Escape during a walking run does what a click on the stop label does.
    bool stopKey(QEvent *event);
    void createControls();
    void createPanelControls();
    void connectHandlers();
    void openStartFolder();
    void applyTabOrder();
    void setStopLabelColour(const QColor &colour);
    void offerToClearFullWindow();
    void moveTreeLines(ListingRun &run);

    friend class ListingRun;
    // The walking run under way, whose host the tree walk reports to.
    ListingRun *m_run = nullptr;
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
