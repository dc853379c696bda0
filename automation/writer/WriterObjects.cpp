#include "automation/writer/WriterObjects.h"

#include "automation/WordConstants.h"
#include "automation/writer/Members.h"
#include "automation/writer/OfficeConnection.h"
#include "automation/writer/UnoErrors.h"
#include "automation/writer/WriterDocument.h"

#include <com/sun/star/beans/PropertyValue.hpp>

using namespace css;
using css::uno::Reference;
using css::uno::UNO_QUERY;

namespace talvex::automation::writer {

namespace {

using DocumentRef = std::shared_ptr<WriterDocument>;

using namespace word;

template <typename Work>
auto documentWork(const MemberAccess &access, const WriterDocument &document, Work work)
    -> decltype(work())
{
    document.office().expectAlive(access.name());
    try {
        return unoWork(access.name(), work);
    } catch (const DocumentClosed &) {
        access.fail(QStringLiteral("Das Writer-Dokument ist geschlossen."));
    }
}

class View : public Object
{
public:
    explicit View(DocumentRef document) : m_document(std::move(document)) {}

    Value invoke(InvokeKind kind, const QString &member, const Arguments &arguments) override
    {
        MemberAccess access("View", kind, member, arguments);
        WriterDocument &document = *m_document;
        if (access.is("SplitSpecial")) {
            // A Writer window is never split.
            access.expectRead();
            return 0;
        }
        if (access.is("Type")) {
            if (!access.isPut()) {
                access.expectRead();
                return documentWork(access, document, [&] {
                    return document.isWebLayout() ? wdWebView : wdPrintView;
                });
            }
            const int type = access.expectPutInteger();
            if (type != wdPrintView && type != wdWebView)
                access.fail(QStringLiteral("die Ansicht %1 gibt es in Writer nicht.").arg(type));
            documentWork(access, document, [&] { document.setWebLayout(type == wdWebView); });
            return {};
        }
        if (access.is("SeekView")) {
            const int seek = access.expectPutInteger();
            if (seek == wdSeekCurrentPageHeader)
                documentWork(access, document, [&] { document.seekHeader(); });
            else if (seek == wdSeekMainDocument)
                documentWork(access, document, [&] { document.seekBody(); });
            else
                access.fail(QStringLiteral("der Bereich %1 wird nicht unterstützt.").arg(seek));
            return {};
        }
        access.unknown();
    }

private:
    DocumentRef m_document;
};

class Pane : public Object
{
public:
    explicit Pane(DocumentRef document) : m_document(std::move(document)) {}

    Value invoke(InvokeKind kind, const QString &member, const Arguments &arguments) override
    {
        MemberAccess access("Pane", kind, member, arguments);
        if (access.is("View")) {
            access.expectRead();
            return ObjectRef(std::make_shared<View>(m_document));
        }
        if (access.is("Close")) {
            // The only pane of a window cannot go; Word leaves it open too.
            access.expectRead();
            return {};
        }
        access.unknown();
    }

private:
    DocumentRef m_document;
};

class Window : public Object
{
public:
    explicit Window(DocumentRef document) : m_document(std::move(document)) {}

    Value invoke(InvokeKind kind, const QString &member, const Arguments &arguments) override
    {
        MemberAccess access("Window", kind, member, arguments);
        if (access.is("View")) {
            access.expectRead();
            return ObjectRef(std::make_shared<View>(m_document));
        }
        if (access.is("Panes")) {
            const int index = access.expectReadWithInteger();
            if (index != 1)
                access.fail(
                    QStringLiteral("das Fenster ist nicht geteilt, es gibt nur Bereich 1."));
            return ObjectRef(std::make_shared<Pane>(m_document));
        }
        if (access.is("ActivePane")) {
            access.expectRead();
            return ObjectRef(std::make_shared<Pane>(m_document));
        }
        access.unknown();
    }

private:
    DocumentRef m_document;
};

class Font : public Object
{
public:
    explicit Font(DocumentRef document) : m_document(std::move(document)) {}

    Value invoke(InvokeKind kind, const QString &member, const Arguments &arguments) override
    {
        MemberAccess access("Font", kind, member, arguments);
        WriterDocument &document = *m_document;
        if (access.is("Size")) {
            if (!access.isPut()) {
                access.expectRead();
                return documentWork(access, document, [&] { return document.fontSize(); });
            }
            const int size = access.expectPutInteger();
            if (size <= 0)
                access.fail(QStringLiteral("die Größe %1 ist ungültig.").arg(size));
            documentWork(access, document, [&] { document.setFontSize(size); });
            return {};
        }
        access.unknown();
    }

private:
    DocumentRef m_document;
};

class Selection : public Object
{
public:
    Selection(DocumentRef document, BackendHost &host)
        : m_document(std::move(document)), m_host(host)
    {
    }

    Value invoke(InvokeKind kind, const QString &member, const Arguments &arguments) override
    {
        MemberAccess access("Selection", kind, member, arguments);
        WriterDocument &document = *m_document;
        if (access.is("TypeText")) {
            const QString text = access.expectTextArgument("Text");
            documentWork(access, document, [&] { document.insertText(text); });
        } else if (access.is("TypeParagraph")) {
            access.expectRead();
            documentWork(access, document, [&] { document.insertParagraph(); });
        } else if (access.is("paste")) {
            access.expectRead();
            const QString text = m_host.clipboardText();
            documentWork(access, document,
                         [&] { document.insertText(text, [this] { m_host.progressing(); }); });
        } else if (access.is("MoveDown")) {
            access.expectRead();
            documentWork(access, document, [&] { document.moveDown(); });
        } else if (access.is("EndKey")) {
            const int unit = access.expectReadWithInteger();
            if (unit != wdStory)
                access.fail(QStringLiteral("nur die Einheit 6 (Textende) wird unterstützt."));
            documentWork(access, document, [&] { document.gotoStoryEnd(); });
        } else if (access.is("Font")) {
            access.expectRead();
            return ObjectRef(std::make_shared<Font>(m_document));
        } else {
            access.unknown();
        }
        return {};
    }

private:
    DocumentRef m_document;
    BackendHost &m_host;
};

struct ApplicationState
{
    std::shared_ptr<OfficeConnection> office;
    BackendHost &host;
    DocumentRef active;
};

class Documents : public Object
{
public:
    explicit Documents(std::shared_ptr<ApplicationState> state) : m_state(std::move(state)) {}

    Value invoke(InvokeKind kind, const QString &member, const Arguments &arguments) override
    {
        MemberAccess access("Documents", kind, member, arguments);
        if (!access.is("Add"))
            access.unknown();
        access.expectRead();
        OfficeConnection &office = *m_state->office;
        office.expectAlive(access.name());
        const Reference<frame::XModel> model = unoWork(access.name(), [&] {
            // Hidden, as Word is when started for automation; the user shows it.
            beans::PropertyValue hidden;
            hidden.Name = "Hidden";
            hidden.Value <<= true;
            return Reference<frame::XModel>(
                office.desktop()->loadComponentFromURL("private:factory/swriter", "_blank", 0,
                                                       {&hidden, 1}),
                UNO_QUERY);
        });
        if (!model.is())
            access.fail(QStringLiteral("LibreOffice hat kein Writer-Dokument angelegt."));
        m_state->active = std::make_shared<WriterDocument>(m_state->office, model);
        return {};
    }

private:
    std::shared_ptr<ApplicationState> m_state;
};

class Application : public Object
{
public:
    explicit Application(std::shared_ptr<ApplicationState> state) : m_state(std::move(state)) {}

    Value invoke(InvokeKind kind, const QString &member, const Arguments &arguments) override
    {
        MemberAccess access("Application", kind, member, arguments);
        if (access.is("Documents")) {
            access.expectRead();
            return ObjectRef(std::make_shared<Documents>(m_state));
        }
        if (access.is("ActiveWindow")) {
            access.expectRead();
            return ObjectRef(std::make_shared<Window>(activeDocument(access)));
        }
        if (access.is("Selection")) {
            access.expectRead();
            return ObjectRef(std::make_shared<Selection>(activeDocument(access), m_state->host));
        }
        if (access.is("Visible"))
            return visible(access);
        access.unknown();
    }

private:
    // Answers as long as the office does, also when the user has closed the
    // document or none was added yet: the program asks it to learn whether
    // the office is still there, and a closed document is not an office gone.
    Value visible(const MemberAccess &access) const
    {
        OfficeConnection &office = *m_state->office;
        office.expectAlive(access.name());
        const DocumentRef document = m_state->active;
        if (access.isPut()) {
            const bool shown = access.expectPutBoolean();
            unoWork(access.name(), [&] {
                if (document)
                    document->setVisible(shown);
                else
                    office.desktop()->getFrames();
            });
            return {};
        }
        access.expectRead();
        return unoWork(access.name(), [&] {
            if (document)
                return document->isVisible();
            office.desktop()->getFrames();
            return false;
        });
    }

    DocumentRef activeDocument(const MemberAccess &access) const
    {
        if (!m_state->active)
            access.fail(QStringLiteral("Es ist kein Writer-Dokument geöffnet."));
        return m_state->active;
    }

    std::shared_ptr<ApplicationState> m_state;
};

} // namespace

ObjectRef createWriterApplication(std::shared_ptr<OfficeConnection> office, BackendHost &host)
{
    return std::make_shared<Application>(
        std::make_shared<ApplicationState>(ApplicationState{std::move(office), host, {}}));
}

} // namespace talvex::automation::writer
