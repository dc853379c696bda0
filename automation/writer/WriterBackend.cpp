#include "automation/Backend.h"
#include "automation/writer/OfficeConnection.h"
#include "automation/writer/OfficeProcess.h"
#include "automation/writer/UnoErrors.h"
#include "automation/writer/WriterLog.h"
#include "automation/writer/WriterObjects.h"

#include <com/sun/star/lang/XComponent.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

using namespace css;
using css::uno::Reference;
using css::uno::UNO_QUERY;

namespace talvex::automation::writer {

Q_LOGGING_CATEGORY(writerLog, "talvex.automation.writer")

namespace {

class WriterBackend final : public Backend
{
public:
    ObjectRef createApplication(const QString &programId, BackendHost &host) override
    {
        if (!isMember(programId, QLatin1String("word.application")))
            throw Error(QStringLiteral("Unbekannte Programmkennung \"%1\".").arg(programId));
        if (!m_office || !m_office->alive())
            m_office = OfficeConnection::open(localContext());
        return createWriterApplication(m_office, host);
    }

    // An office still starting belongs to no one once its creation has been
    // given up; one that got connected holds the user's document and stays.
    void abandonUnfinishedStarts() override { writer::abandonUnfinishedStarts(); }

    void shutdown() override
    {
        if (m_office)
            m_office->drop();
        m_office.reset();
        const Reference<lang::XComponent> context(m_local, UNO_QUERY);
        if (context.is()) {
            try {
                context->dispose();
            } catch (const uno::Exception &) {
                // Going anyway; nothing is left that could use it.
            }
        }
        m_local.clear();
    }

private:
    const Reference<uno::XComponentContext> &localContext()
    {
        if (m_local.is())
            return m_local;
        OUString bootstrap;
        if (!rtl::Bootstrap::get("URE_BOOTSTRAP", bootstrap)) {
            rtl::Bootstrap::set("URE_BOOTSTRAP",
                                "vnd.sun.star.pathname:" TALVEX_LIBREOFFICE_PROGRAM_DIR
                                "/fundamentalrc");
        }
        QString detail;
        try {
            m_local = cppu::defaultBootstrap_InitialComponentContext();
            return m_local;
        } catch (const cppu::BootstrapException &exception) {
            detail = toQString(exception.getMessage());
        } catch (const uno::Exception &exception) {
            detail = toQString(exception.Message);
        }
        // The detail is the office's English; it goes to the log.
        qCWarning(writerLog, "UNO bootstrap: %s", qPrintable(detail));
        throw Error(QStringLiteral("Die UNO-Umgebung von LibreOffice lässt sich nicht "
                                   "einrichten."));
    }

    Reference<uno::XComponentContext> m_local;
    std::shared_ptr<OfficeConnection> m_office;
};

// The plugin's root object. The backend lives until the process ends, also
// when the loader deletes this object at exit: its UNO references must not be
// released by static destruction, after UNO itself may be gone, and a session
// thread left stuck in a call may still use it.
class WriterPlugin : public QObject, public BackendPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TALVEX_BACKEND_PLUGIN_IID)
    Q_INTERFACES(talvex::automation::BackendPlugin)

public:
    Backend *backend() override
    {
        static auto *backend = new WriterBackend;
        return backend;
    }
};

} // namespace

} // namespace talvex::automation::writer

// Tests point the backend at a stand-in for soffice (nullptr or "" for soffice
// itself) and shorten the wait for its pipe (0 or less for the usual bound).
extern "C" Q_DECL_EXPORT void talvex_writer_set_office_for_testing(const char *program,
                                                                   int connectMs);
extern "C" void talvex_writer_set_office_for_testing(const char *program, int connectMs)
{
    talvex::automation::writer::setOfficeProgramForTesting(program ? QString::fromLocal8Bit(program)
                                                                   : QString());
    talvex::automation::writer::setConnectBoundForTesting(connectMs);
}

#include "WriterBackend.moc"
