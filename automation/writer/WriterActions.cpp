/*
 * Carries out one automation member in Writer: performAction picks the work from the member's
 * action, and the helpers check Word-style arguments before any UNO call. Work on a document first
 * asks the office whether it is alive, then runs through unoWork, so UNO exceptions become an
 * Error naming the member, while DocumentClosed becomes a failure of its own. Visible and
 * AddDocument work on the shared ApplicationState, and AddDocument replaces the active document.
 * The pane members answer without asking the office.
 */
#include "automation/writer/WriterActions.h"

#include "automation/WordConstants.h"
#include "automation/writer/OfficeConnection.h"
#include "automation/writer/UnoErrors.h"
#include "automation/writer/WriterDocument.h"

#include <com/sun/star/beans/PropertyValue.hpp>

using namespace css;
using css::uno::Reference;
using css::uno::UNO_QUERY;

namespace talvex::automation::writer {

namespace {

using namespace word;

// The office is checked before the document, so a vanished office is reported as such and not as a
// closed document.
template <typename Work>
auto documentWork(const MemberAccess &access, const WriterDocument &document, Work work)
    -> decltype(work())
{
    document.office().expectAlive(access.name());
    try {
        // DocumentClosed is no UNO exception, so unoWork lets it pass to the handler below.
        return unoWork(access.name(), work);
    } catch (const DocumentClosed &) {
        access.fail(QStringLiteral("Das Writer-Dokument ist geschlossen."));
    }
}

// Answers as long as the office does, also when the user has closed the
// document or none was added yet: the program asks it to learn whether
// the office is still there, and a closed document is not an office gone.
Value visible(const MemberAccess &access, ApplicationState &state)
{
    OfficeConnection &office = *state.office;
    office.expectAlive(access.name());
    const DocumentRef document = state.active;
    // Without a document, getFrames is called only so that a vanished office raises a UNO
    // exception, which unoWork turns into an Error.
    if (access.isPut()) {
        const bool shown = access.boolean();
        unoWork(access.name(), [&] {
            if (document)
                document->setVisible(shown);
            else
                office.desktop()->getFrames();
        });
        return {};
    }
    return unoWork(access.name(), [&] {
        if (document)
            return document->isVisible();
        // Same probe as above: with no document and an office that answers, the window counts as
        // hidden.
        office.desktop()->getFrames();
        return false;
    });
}

void addDocument(const MemberAccess &access, ApplicationState &state)
{
    OfficeConnection &office = *state.office;
    office.expectAlive(access.name());
    // A new, empty Writer document in its own frame, loaded from the factory URL.
    const Reference<frame::XModel> model = unoWork(access.name(), [&] {
        // Hidden, as Word is when started for automation; the user shows it.
        beans::PropertyValue hidden;
        hidden.Name = "Hidden";
        hidden.Value <<= true;
        return Reference<frame::XModel>(office.desktop()->loadComponentFromURL(
                                            "private:factory/swriter", "_blank", 0, {&hidden, 1}),
                                        UNO_QUERY);
    });
    // The UNO_QUERY gives an empty reference when the loaded component is no XModel, and also when
    // nothing was loaded.
    if (!model.is())
        access.fail(QStringLiteral("LibreOffice hat kein Writer-Dokument angelegt."));
    // Only later reads see the new document; objects already reached keep the one they hold
    // through their own shared pointer.
    state.active = std::make_shared<WriterDocument>(state.office, model);
}

Value viewType(const MemberAccess &access, WriterDocument &document)
{
    if (!access.isPut()) {
        return documentWork(access, document,
                            [&] { return document.isWebLayout() ? wdWebView : wdPrintView; });
    }
    const int type = access.integer();
    // Writer has only these two layouts; any other Word view type, such as outline, is refused
    // before the office is touched.
    if (type != wdPrintView && type != wdWebView)
        access.fail(QStringLiteral("die Ansicht %1 gibt es in Writer nicht.").arg(type));
    documentWork(access, document, [&] { document.setWebLayout(type == wdWebView); });
    return {};
}

void seekView(const MemberAccess &access, WriterDocument &document)
{
    const int seek = access.integer();
    // Only the header of the current page and the main text are supported; every other seek target
    // is refused.
    if (seek == wdSeekCurrentPageHeader)
        documentWork(access, document, [&] { document.seekHeader(); });
    else if (seek == wdSeekMainDocument)
        documentWork(access, document, [&] { document.seekBody(); });
    else
        access.fail(QStringLiteral("der Bereich %1 wird nicht unterstützt.").arg(seek));
}

Value fontSize(const MemberAccess &access, WriterDocument &document)
{
    if (!access.isPut())
        return documentWork(access, document, [&] { return document.fontSize(); });
    const int size = access.integer();
    // Zero and negative sizes are refused before any UNO call.
    if (size <= 0)
        access.fail(QStringLiteral("die Größe %1 ist ungültig.").arg(size));
    documentWork(access, document, [&] { document.setFontSize(size); });
    return {};
}

} // namespace

Value performAction(const MemberAccess &access, ApplicationState &state,
                    const DocumentRef &document)
{
    switch (access.member().action) {
    case Action::None:
        return {};
    case Action::Visible:
        return visible(access, state);
    case Action::AddDocument:
        addDocument(access, state);
        return {};
    case Action::ChoosePane:
        // An unsplit window has exactly one pane, numbered 1.
        if (access.integer() != 1)
            access.fail(QStringLiteral("das Fenster ist nicht geteilt, es gibt nur Bereich 1."));
        return {};
    case Action::ClosePane:
        // The only pane of a window cannot go; Word leaves it open too.
        return {};
    case Action::SplitSpecial:
        // A Writer window is never split.
        return wdPaneNone;
    case Action::ViewType:
        return viewType(access, *document);
    case Action::SeekView:
        seekView(access, *document);
        return {};
    case Action::TypeText:
        // The text is read from the arguments before the lambda runs, so the UNO call does not
        // depend on access.
        documentWork(access, *document, [&, text = access.text()] { document->insertText(text); });
        return {};
    case Action::TypeParagraph:
        documentWork(access, *document, [&] { document->insertParagraph(); });
        return {};
    case Action::Paste: {
        // The clipboard is read outside the UNO work; progress lets the host advance after each
        // slice of at most 1000 paragraphs.
        const QString text = state.host.clipboardText();
        documentWork(access, *document,
                     [&] { document->insertText(text, [&state] { state.host.progressing(); }); });
        return {};
    }
    case Action::MoveDown:
        documentWork(access, *document, [&] { document->moveDown(); });
        return {};
    case Action::EndKey:
        // wdStory is the only unit supported; any other unit fails before the cursor moves.
        if (access.integer() != wdStory)
            access.fail(QStringLiteral("nur die Einheit 6 (Textende) wird unterstützt."));
        documentWork(access, *document, [&] { document->gotoStoryEnd(); });
        return {};
    case Action::FontSize:
        return fontSize(access, *document);
    }
    return {};
}

} // namespace talvex::automation::writer
