/*
 * Drives Word through the automation layer. startWordSession creates the application and a new
 * document. prepareWordDocument puts the window into a single pane and print layout, types the
 * page header and sets the body size to 10 points. pasteAtWordDocumentEnd adds the clipboard at
 * the document's end. The remaining functions check that Word still answers, toggle its
 * visibility, or make it visible. Automation errors are caught only in the start, check and
 * visibility-at-close steps; in the others they propagate to the caller.
 */
#include "output/WordExport.h"

#include "automation/Session.h"
#include "automation/WordConstants.h"
#include "output/PageHeader.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/MessageDialogs.h"

namespace talvex {

using automation::named;

using namespace automation::word;

bool startWordSession(automation::Value &wordApp, int &sessionOpen)
{
    try {
        wordApp = automation::createObject(QStringLiteral("word.application"));
        // The flag is set before Documents.Add, so if adding the document fails, sessionOpen is
        // already 1 and wordApp holds the created object.
        sessionOpen = 1;
        wordApp.get(QStringLiteral("Documents")).call(QStringLiteral("Add"));
    } catch (const automation::Error &) {
        setDefaultScreenCursor();
        messageDlg(QStringLiteral("-- Kann WinWord nicht öffnen --\r\n haben Sie WinWord "
                                  "installiert ? \r\n benutzen Sie die >Zwischenablage> "),
                   DialogKind::Plain, DialogButtons::Ok);
        return false;
    }
    return true;
}

void prepareWordDocument(const automation::Value &wordApp)
{
    // Each call fetches ActiveWindow and the pane view anew; no reference to them is held between
    // steps.
    const auto activeWindow = [&wordApp] { return wordApp.get(QStringLiteral("ActiveWindow")); };
    const auto paneView = [&activeWindow] {
        return activeWindow().get(QStringLiteral("ActivePane")).get(QStringLiteral("View"));
    };

    // A split window has its second pane closed, so the steps below work on one view.
    if (activeWindow().get(QStringLiteral("View")).get(QStringLiteral("SplitSpecial")).toInt() !=
        wdPaneNone)
        activeWindow().call(QStringLiteral("Panes"), {2}).call(QStringLiteral("Close"));

    // Normal and outline views are both switched to print layout; any other view type is left as
    // it is.
    if (paneView().get(QStringLiteral("Type")).toInt() == wdNormalView)
        paneView().set(QStringLiteral("Type"), wdPrintView);
    else if (paneView().get(QStringLiteral("Type")).toInt() == wdOutlineView)
        paneView().set(QStringLiteral("Type"), wdPrintView);

    // The header is typed into the current page header in two parts, the date first and then the
    // program name. Seeking back to the main document afterwards makes the 10-point size apply to
    // the body text.
    paneView().set(QStringLiteral("SeekView"), wdSeekCurrentPageHeader);
    wordApp.get(QStringLiteral("Selection"))
        .call(QStringLiteral("TypeText"),
              {named(QStringLiteral("Text"), pageHeaderDateText(QDate::currentDate()))});
    wordApp.get(QStringLiteral("Selection"))
        .call(QStringLiteral("TypeText"), {named(QStringLiteral("Text"), pageHeaderProgramText())});
    paneView().set(QStringLiteral("SeekView"), wdSeekMainDocument);
    wordApp.get(QStringLiteral("Selection"))
        .get(QStringLiteral("Font"))
        .set(QStringLiteral("Size"), 10);
    wordApp.get(QStringLiteral("Selection")).call(QStringLiteral("MoveDown"));
}

// Reading Visible is only a probe: any automation error counts as Word being gone, and false tells
// the caller to abort.
bool wordStillAnswers(const automation::Value &wordApp)
{
    try {
        wordApp.get(QStringLiteral("Visible"));
    } catch (const automation::Error &) {
        messageDlg(QStringLiteral("Word wurde vermutlich beendet.\r\n\r\nDie Funktion wird "
                                  "abgebrochen.\r\nWen Sie wiederholen wird ein\r\nneues "
                                  "Word-Dokument geöffnet.\r\n\r\n"),
                   DialogKind::Error, DialogButtons::Ok);
        return false;
    }
    return true;
}

void pasteAtWordDocumentEnd(const automation::Value &wordApp)
{
    const auto selection = [&wordApp] { return wordApp.get(QStringLiteral("Selection")); };
    // Goes to the end of the story before moving down and pasting. The final EndKey and
    // TypeParagraph leave an empty paragraph after the pasted text, ready for the next paste.
    selection().call(QStringLiteral("EndKey"), {wdStory});
    selection().call(QStringLiteral("MoveDown"));
    selection().call(QStringLiteral("paste"));
    selection().call(QStringLiteral("EndKey"), {wdStory});
    selection().call(QStringLiteral("TypeParagraph"));
}

// Returns the label for the opposite action: "Word zeigen" once Word is hidden, "Word verstecken"
// once it is shown.
QString toggleWordVisibility(const automation::Value &wordApp)
{
    if (wordApp.get(QStringLiteral("Visible")).toBool()) {
        wordApp.set(QStringLiteral("Visible"), false);
        return QStringLiteral("Word zeigen");
    }
    wordApp.set(QStringLiteral("Visible"), true);
    return QStringLiteral("Word verstecken");
}

// Makes a hidden Word visible. An automation error here only gives a warning that Word may already
// be closed.
void closeTimeWordStep(const automation::Value &wordApp)
{
    try {
        if (!wordApp.get(QStringLiteral("Visible")).toBool())
            wordApp.set(QStringLiteral("Visible"), true);
    } catch (const automation::Error &) {
        messageDlg(QStringLiteral("Hallo\r\n\r\nSie haben möglicherweise Word \r\nschon beendet !"),
                   DialogKind::Warning, DialogButtons::Ok);
    }
}

} // namespace talvex
