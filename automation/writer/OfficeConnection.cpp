#include "automation/writer/OfficeConnection.h"

#include "automation/Automation.h"
#include "automation/writer/OfficeProcess.h"
#include "automation/writer/OfficeProfile.h"
#include "automation/writer/UnoErrors.h"

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XEventListener.hpp>
#include <cppuhelper/implbase1.hxx>

#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

using namespace css;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace talvex::automation::writer {

namespace {

// A first start with a new profile takes a good while on a slow machine.
constexpr auto kUsualConnectBound = std::chrono::milliseconds(45'000);
// The pipe comes up at the very end of the office's start, and the office
// waits for us from then until our next try; a failed try costs a look at
// one file.
constexpr auto kConnectRetry = std::chrono::milliseconds(50);
// How long the pipe is still looked for after soffice handed the start over.
constexpr auto kHandOverGrace = std::chrono::milliseconds(10'000);

std::atomic<int> testConnectBoundMs{0};

std::chrono::milliseconds connectBound()
{
    const int testMs = testConnectBoundMs;
    return testMs > 0 ? std::chrono::milliseconds(testMs) : kUsualConnectBound;
}

} // namespace

// Learns from the bridge when the connection has gone, e.g. when the office
// ended; the bridge tells on its own thread.
class BridgeWatch : public cppu::WeakImplHelper1<lang::XEventListener>
{
public:
    void SAL_CALL disposing(const lang::EventObject &) override { m_gone = true; }
    bool gone() const { return m_gone; }

private:
    std::atomic<bool> m_gone{false};
};

namespace {

QString abandonedText()
{
    return QStringLiteral("Der Start von LibreOffice wurde abgebrochen.");
}

// UNO writes to its pipe without asking the kernel to spare the signal; an
// office ending while a call is being sent would otherwise kill this process
// instead of failing the call.
void ignoreBrokenPipes()
{
    struct sigaction current = {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
}

Reference<connection::XConnection> connect(const Reference<uno::XComponentContext> &local,
                                           const QString &pipeName, const OfficeProcess &process)
{
    const Reference<connection::XConnector> connector = connection::Connector::create(local);
    const OUString description = "pipe,name=" + toOUString(pipeName);
    const auto bound = connectBound();
    auto deadline = std::chrono::steady_clock::now() + bound;
    bool handedOver = false;
    for (;;) {
        try {
            return connector->connect(description);
        } catch (const connection::NoConnectException &) {
        }
        if (process.abandoned())
            throw Error(abandonedText());
        QString reason;
        if (process.failed(&reason))
            throw Error(reason);
        const auto now = std::chrono::steady_clock::now();
        if (!handedOver && process.handedOver()) {
            // soffice ends with status 0 when it hands its arguments, our pipe
            // among them, to an office the user already runs under the same
            // profile; that office then accepts on our pipe within moments. So
            // an exit 0 is no failure, but it is not worth the whole bound.
            handedOver = true;
            deadline = std::min(deadline, now + kHandOverGrace);
        }
        if (now > deadline) {
            if (handedOver) {
                throw Error(QStringLiteral("LibreOffice hat den Start an ein schon laufendes "
                                           "LibreOffice übergeben, das nicht antwortet."));
            }
            throw Error(QStringLiteral("LibreOffice antwortet nicht: keine Verbindung nach %1 "
                                       "Sekunden.")
                            .arg(std::chrono::ceil<std::chrono::seconds>(bound).count()));
        }
        std::this_thread::sleep_for(kConnectRetry);
    }
}

} // namespace

std::shared_ptr<OfficeConnection>
OfficeConnection::open(const Reference<uno::XComponentContext> &local)
{
    ignoreBrokenPipes();
    const QString pipeName = uniquePipeName();
    std::shared_ptr<OfficeConnection> office(new OfficeConnection);
    office->m_process = OfficeProcess::start(pipeName);
    // Until the connection stands, the office is ours to end: whatever goes
    // wrong on the way, nothing of it may stay behind.
    auto endUnlessSettled = qScopeGuard([&office] { office->m_process->abandon(); });
    try {
        unoWork(QStringLiteral("Verbindung zu LibreOffice"), [&] {
            const Reference<connection::XConnection> connection =
                connect(local, pipeName, *office->m_process);
            office->m_bridge = bridge::BridgeFactory::create(local)->createBridge(
                OUString(), "urp", connection, nullptr);
            office->m_watch = new BridgeWatch;
            Reference<lang::XComponent>(office->m_bridge, UNO_QUERY_THROW)
                ->addEventListener(Reference<lang::XEventListener>(office->m_watch.get()));
            const Reference<uno::XComponentContext> remote(
                office->m_bridge->getInstance("StarOffice.ComponentContext"), UNO_QUERY_THROW);
            office->m_desktop = frame::Desktop::create(remote);
            recordOfficeVersion(remote);
        });
    } catch (const Error &) {
        // A call cut off by ending the office says only that the office went.
        if (office->m_process->abandoned())
            throw Error(abandonedText());
        throw;
    }
    if (!office->m_process->settle())
        throw Error(abandonedText());
    endUnlessSettled.dismiss();
    return office;
}

void setConnectBoundForTesting(int milliseconds)
{
    testConnectBoundMs = milliseconds;
}

OfficeConnection::~OfficeConnection()
{
    drop();
}

bool OfficeConnection::alive() const
{
    return m_desktop.is() && !m_watch->gone();
}

void OfficeConnection::expectAlive(const QString &member) const
{
    if (!alive()) {
        throw Error(
            QStringLiteral("%1: Die Verbindung zu LibreOffice besteht nicht mehr.").arg(member));
    }
}

void OfficeConnection::drop()
{
    m_desktop.clear();
    if (!m_bridge.is())
        return;
    try {
        Reference<lang::XComponent>(m_bridge, UNO_QUERY_THROW)->dispose();
    } catch (const uno::Exception &) {
        // A bridge that broke down on its own has nothing left to give up.
    }
    m_bridge.clear();
}

} // namespace talvex::automation::writer
