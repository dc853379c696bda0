#include "automation/writer/WriterObjects.h"

#include "automation/writer/MemberAccess.h"
#include "automation/writer/WriterActions.h"
#include "automation/writer/WriterState.h"

namespace talvex::automation::writer {

namespace {

using word::WordObject;

// Any of the word processor's objects on Writer: the table says which
// members it has, and which object each read leads to.
class WriterObject : public Object
{
public:
    WriterObject(WordObject object, std::shared_ptr<ApplicationState> state, DocumentRef document)
        : m_object(object), m_state(std::move(state)), m_document(std::move(document))
    {
    }

    Value invoke(InvokeKind kind, const QString &member, const Arguments &arguments) override
    {
        const MemberAccess access(m_object, kind, member, arguments);
        Value result = performAction(access, *m_state, m_document);
        if (const std::optional<WordObject> next = access.member().leadsTo) {
            return ObjectRef(
                std::make_shared<WriterObject>(*next, m_state, documentOf(*next, access)));
        }
        return result;
    }

private:
    // Every object below the application works on the document that was
    // active when it was reached; the documents object on none.
    DocumentRef documentOf(WordObject next, const MemberAccess &access) const
    {
        if (m_document || next == WordObject::Documents)
            return m_document;
        if (!m_state->active)
            access.fail(QStringLiteral("Es ist kein Writer-Dokument geöffnet."));
        return m_state->active;
    }

    WordObject m_object;
    std::shared_ptr<ApplicationState> m_state;
    DocumentRef m_document;
};

} // namespace

ObjectRef createWriterApplication(std::shared_ptr<OfficeConnection> office, BackendHost &host)
{
    return std::make_shared<WriterObject>(
        WordObject::Application,
        std::make_shared<ApplicationState>(ApplicationState{std::move(office), host, {}}), nullptr);
}

} // namespace talvex::automation::writer
