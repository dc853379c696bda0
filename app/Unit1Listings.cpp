// The folder contents and folder tree listings of the main window.

#include "app/FolderWidgets.h"
#include "app/MemoLines.h"
#include "app/Unit1.h"
#include "listing/FolderContents.h"
#include "listing/FolderTree.h"
#include "platform/MessageDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <exception>

using talvex::DialogAnswer;
using talvex::DialogButtons;
using talvex::DialogKind;
using talvex::messageDlg;

namespace {

class ContentsFromForm : public talvex::ContentsWindow
{
public:
    explicit ContentsFromForm(TForm1 &form) : m_form(form) {}
    int entryCount() const override { return m_form.DirectoryListBox1->count(); }
    QString entryText(int index) const override
    {
        return m_form.DirectoryListBox1->entryText(index);
    }
    QByteArray entryRawName(int index) const override
    {
        return m_form.DirectoryListBox1->entryRawName(index);
    }
    QString filter() const override { return m_form.ComboBox1->currentText(); }
    QString folderLabel() const override { return m_form.ComboBox2->currentText(); }
    bool perLine() const override { return m_form.CheckBox1->isChecked(); }
    void addLines(const QStringList &lines) override { talvex::addLines(m_form.Memo1, lines); }

private:
    TForm1 &m_form;
};

class TreeFormFromForm : public talvex::TreeLineForm
{
public:
    explicit TreeFormFromForm(const TForm1 &form) : m_form(form) {}
    bool perLine() const override { return m_form.CheckBox1->isChecked(); }
    QString headingLabel() const override { return m_form.ComboBox2->currentText(); }

private:
    const TForm1 &m_form;
};

// Gives a tree run lines of its own and, on every path out, releases them
// and puts back those of a run it interrupted during a yield.
class OwnTreeLines
{
public:
    explicit OwnTreeLines(QStringList *&current) : m_current(current), m_interrupted(current)
    {
        m_current = &lines;
    }
    ~OwnTreeLines() { release(); }
    OwnTreeLines(const OwnTreeLines &) = delete;
    OwnTreeLines &operator=(const OwnTreeLines &) = delete;

    void release()
    {
        m_current = m_interrupted;
        lines = QStringList();
    }

    QStringList lines;

private:
    QStringList *&m_current;
    QStringList *const m_interrupted;
};

} // namespace

// A timer switched on while already on keeps its period; QTimer::start would restart it.
void TForm1::switchWatchdogOn()
{
    if (!Timer1->isActive())
        Timer1->start();
}

void TForm1::Button11Click()
{
    if (ComboBox1->currentText().isEmpty()) {
        messageDlg(talvex::noFilterText(), DialogKind::Error, DialogButtons::Ok);
        return;
    }
    NameCount = 0;
    StopState = talvex::NotStopped;
    setStopLabelColour(StopLabelRunning);
    if (CheckBox2->isChecked())
        Memo1->clear();
    talvex::addLines(Memo1, talvex::contentsHeaderLines());
    switchWatchdogOn();
    ContentsFromForm window(*this);
    bool stopped = false;
    try {
        stopped = talvex::runFolderContents(*this, window);
    } catch (...) {
        // The folder list shrank during a yield: the run ends on its index
        // error, which is reported; the watchdog must not outlive the run.
        Timer1->stop();
        throw;
    }
    Timer1->stop();
    if (!stopped && CheckBox3->isChecked())
        Button6->click();
}

void TForm1::Button12Click()
{
    if (messageDlg(talvex::treeWarningText(), DialogKind::Warning, DialogButtons::OkCancel) !=
        DialogAnswer::Ok)
        return;
    const QString mask = ComboBox1->currentText();
    if (mask.isEmpty()) {
        messageDlg(talvex::noFilterText(), DialogKind::Error, DialogButtons::Ok);
        return;
    }
    if (!CheckBox2->isChecked()) {
        if (const auto question = talvex::manyLinesQuestion(talvex::lineCount(Memo1))) {
            if (messageDlg(*question, DialogKind::Warning, DialogButtons::YesNo) ==
                DialogAnswer::Yes)
                Memo1->clear();
        }
    }

    OwnTreeLines run(TreeLines);
    setStopLabelColour(StopLabelRunning);
    NameCount = 0;
    StopState = talvex::NotStopped;
    LastCountText.clear();
    if (CheckBox2->isChecked()) {
        Memo1->clear();
        talvex::addLines(Memo1, talvex::treeWaitNotice());
    }
    switchWatchdogOn();
    try {
        ListFolderTree(DirectoryListBox1->openFolder(), mask, true);
    } catch (...) {
        Timer1->stop();
        throw;
    }
    Timer1->stop();
    if (CheckBox3->isChecked())
        Button6->click();
    setStopLabelColour(StopLabelStopped);
    if (const auto notice = talvex::manyNamesNotice(NameCount))
        messageDlg(*notice, DialogKind::Information, DialogButtons::Ok);

    std::exception_ptr moveFailure;
    try {
        if (CheckBox2->isChecked())
            Memo1->clear();
        talvex::addLines(Memo1, run.lines);
    } catch (...) {
        moveFailure = std::current_exception();
    }
    run.release();
    talvex::addLines(Memo1, talvex::treeClosingLines(StopState));
    if (moveFailure)
        std::rethrow_exception(moveFailure);
    if (CheckBox3->isChecked())
        Button6->click();
}

void TForm1::ListFolderTree(const QByteArray &Folder, const QString &Mask, bool Recurse)
{
    talvex::listFolderTree(*this, TreeFormFromForm(*this), *TreeLines, Folder, Mask, Recurse);
}
