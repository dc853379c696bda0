#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace talvex {

class BevelPanel;
class LinkLabel;
class PictureBox;

// The information window: product, version, maker, a mail and a web link over
// a stretched picture. Created hidden at start, hidden again by "X", never
// destroyed before the program ends.
class TAboutBox : public QWidget
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    BevelPanel *Panel1;
    PictureBox *ProgramIcon;
    QLabel *ProductName;
    QLabel *Version;
    QLabel *Copyright;
    QLabel *Label1;
    LinkLabel *Label2;
    QLabel *Label3;
    LinkLabel *Label4;
    QPushButton *OKButton;

    void FormCreate();
    void OKButtonClick();
    void Label2Click();
    void Label4Click();
    void Label2MouseMove();
    void Label4MouseMove();
    void ProgramIconMouseMove();

protected:
    // "X" is the window's default button: Enter presses it wherever the focus is.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createControls();
    void connectHandlers();
};

extern TAboutBox *AboutBox;

} // namespace talvex
