// The folder contents and folder tree listings of the main window.

#include "app/FolderWidgets.h"
#include "app/ListingRun.h"
#include "app/Unit1.h"
#include "listing/FolderContents.h"
#include "listing/FolderNames.h"
#include "listing/FolderTree.h"
#include "listing/ListingTexts.h"
#include "platform/widgets/MessageDialogs.h"
#include "platform/widgets/TextWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <exception>

namespace talvex {

namespace {

// What the contents listing reads from the window, entry by entry.
class ContentsFromForm : public ContentsWindow
{
public:
    // Holds a reference to the form, so it must not outlive it; it lives only for the one contents
    // run in Button11Click.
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
    // The same combo box that Button11Click refuses to run with when its text is empty.
    QString filter() const override { return m_form.ComboBox1->currentText(); }
    QString folderLabel() const override { return m_form.ComboBox2->currentText(); }
    bool perLine() const override { return m_form.CheckBox1->isChecked(); }
    void addLines(const QStringList &lines) override { m_form.Memo1->addLines(lines); }

private:
    TForm1 &m_form;
};

// What the tree walk reads from the window, folder by folder.
class TreeFormFromForm : public TreeLineForm
{
public:
    explicit TreeFormFromForm(const TForm1 &form) : m_form(form) {}
    bool perLine() const override { return m_form.CheckBox1->isChecked(); }
    QString headingLabel() const override { return m_form.ComboBox2->currentText(); }

private:
    const TForm1 &m_form;
};

} // namespace

// Adds a line per folder entry to Memo1, clearing it first when CheckBox2 is checked; with
// CheckBox3 checked, Button6 is clicked afterwards.
void TForm1::Button1Click()
{
    ListingRun run(*this, ListingRun::Kind::FolderNames);
    if (CheckBox2->isChecked())
        Memo1->clear();
    Memo1->addLines(folderNameLines(DirectoryListBox1->entryTexts()));
    if (CheckBox3->isChecked())
        Button6->click();
}

void TForm1::Button11Click()
{
    // An empty filter ends the click before a run is opened or the text window is cleared.
    if (ComboBox1->currentText().isEmpty()) {
        messageDlg(noFilterText(), DialogKind::Error, DialogButtons::Ok);
        return;
    }
    ListingRun run(*this, ListingRun::Kind::FolderContents);
    if (CheckBox2->isChecked())
        Memo1->clear();
    Memo1->addLines(contentsHeaderLines());
    // The watchdog covers only the walk itself; the header lines are already in the window.
    run.switchWatchdogOn();
    ContentsFromForm window(*this);
    const bool stopped = runFolderContents(run, window);
    run.endYields();
    run.switchWatchdogOff();
    // A stopped walk skips the Button6 click.
    if (!stopped && CheckBox3->isChecked())
        Button6->click();
}

void TForm1::Button12Click()
{
    // The warning comes before the filter check, so cancelling it leaves without a filter error.
    if (messageDlg(treeWarningText(), DialogKind::Warning, DialogButtons::OkCancel) !=
        DialogAnswer::Ok)
        return;
    const QString mask = ComboBox1->currentText();
    if (mask.isEmpty()) {
        messageDlg(noFilterText(), DialogKind::Error, DialogButtons::Ok);
        return;
    }
    // When the window would not be cleared anyway, the user may still be offered to clear a window
    // holding many lines.
    if (!CheckBox2->isChecked())
        offerToClearFullWindow();

    ListingRun run(*this, ListingRun::Kind::FolderTree);
    if (CheckBox2->isChecked()) {
        Memo1->clear();
        Memo1->addLines(treeWaitNotice());
    }
    run.switchWatchdogOn();
    // The whole tree below the open folder is walked, with recursion asked for.
    ListFolderTree(DirectoryListBox1->openFolder(), mask, true);
    run.endYields();
    run.switchWatchdogOff();
    // Button6 is clicked once here and, with CheckBox3 still checked, once more after the tree
    // lines have moved at the end.
    if (CheckBox3->isChecked())
        Button6->click();
    run.showEnded();
    // A notice comes only when manyNamesNotice returns one for the collected NameCount.
    if (const auto notice = manyNamesNotice(NameCount))
        messageDlg(*notice, DialogKind::Information, DialogButtons::Ok);
    moveTreeLines(run);
    if (CheckBox3->isChecked())
        Button6->click();
}

void TForm1::offerToClearFullWindow()
{
    // No question means the window is left as it is.
    if (const auto question = manyLinesQuestion(Memo1->lineCount())) {
        if (messageDlg(*question, DialogKind::Warning, DialogButtons::YesNo) == DialogAnswer::Yes)
            Memo1->clear();
    }
}

// A guarded step: whatever happens while the lines move, they are given back
// and the closing lines follow; a failure is reported after that.
void TForm1::moveTreeLines(ListingRun &run)
{
    // Holds any failure of the move so that the release and the closing lines below still happen
    // before it is thrown on.
    std::exception_ptr moveFailure;
    try {
        if (CheckBox2->isChecked())
            Memo1->clear();
        // Joined and given back before the window takes them: the list, the
        // joined text and the window's copy are never held all at once.
        const QByteArray joined = run.treeLines().joined();
        run.releaseTreeLines();
        Memo1->addJoinedLines(joined);
    } catch (...) {
        moveFailure = std::current_exception();
    }
    // Covers a failure before the release inside the try, so the lines are given back on every
    // path.
    run.releaseTreeLines();
    Memo1->addLines(treeClosingLines(StopState));
    // The original exception is thrown again unchanged, after the closing lines are in the window.
    if (moveFailure)
        std::rethrow_exception(moveFailure);
}

void TForm1::ListFolderTree(const QByteArray &Folder, const QString &Mask, bool Recurse)
{
    // Dereferences the current run, so it is called only while a ListingRun is open, as in
    // Button12Click; the form adapter is a temporary that lasts for this call.
    listFolderTree(*ListingRun::current(), TreeFormFromForm(*this), *TreeLines(), Folder, Mask,
                   Recurse);
}

} // namespace talvex
