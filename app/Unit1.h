#pragma once

#include "listing/RunControl.h"

#include <QWidget>

class ClickLabel;
class CountDisplay;
class DirectoryListBox;
class DriveComboBox;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// State shared between the handlers, alive for the whole process.
extern qint32 StopState;      // 0 none, 1 stopped by the user, 2 by the watchdog
extern qint32 NameCount;      // names counted by the walking run now under way, or the last one
extern QString LastCountText; // the count display's text at the previous watchdog tick
extern int WordSessionOpen;   // 1 while the program has a word-processor session of its own

// The main window. Controls keep their design names; each handler is one
// method named after its control and event.
class TForm1 : public QWidget, public talvex::RunHost
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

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
    QPlainTextEdit *Memo1;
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

    void FormCreate();
    void Button1Click();
    void Button11Click();
    void Button12Click();
    // One call of the tree walk; Folder is a path in the file system's bytes.
    void ListFolderTree(const QByteArray &Folder, const QString &Mask, bool Recurse);
    void Button2Click();
    void Button6Click();
    void Button13Click();
    void Label4Click();
    void Timer1Timer();

    // The run state's part of the window, shared by every walking run.
    qint32 &stopState() override { return StopState; }
    qint32 &nameCount() override { return NameCount; }
    void showCount(const QString &text) override;
    void yield() override;

    // The lines of the tree run under way; each run keeps its own and puts
    // back the one of a run it interrupted.
    QStringList *TreeLines = nullptr;

private:
    void createControls();
    void connectHandlers();
    void openStartFolder();
    void applyTabOrder();
    void setStopLabelColour(const QColor &colour);
    void switchWatchdogOn();

    CountDisplay *m_countDisplay = nullptr;
};

extern TForm1 *Form1;
