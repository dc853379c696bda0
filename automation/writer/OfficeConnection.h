#pragma once

#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ref.hxx>

#include <QString>

#include <memory>

namespace talvex::automation::writer {

class BridgeWatch;
class OfficeProcess;

// The connection to an office started by us. Dropping it leaves the office
// and its documents as they are.
class OfficeConnection
{
public:
    // Starts an office and connects to it within a deadline; an office whose
    // start fails on the way is ended. Throws Error.
    static std::shared_ptr<OfficeConnection>
    open(const css::uno::Reference<css::uno::XComponentContext> &local);

    ~OfficeConnection();
    OfficeConnection(const OfficeConnection &) = delete;
    OfficeConnection &operator=(const OfficeConnection &) = delete;

    // False once the connection has broken down, e.g. because the office ended.
    bool alive() const;
    // Throws Error naming the member when the connection is gone.
    void expectAlive(const QString &member) const;

    const css::uno::Reference<css::frame::XDesktop2> &desktop() const { return m_desktop; }

    void drop();

private:
    OfficeConnection() = default;

    std::shared_ptr<OfficeProcess> m_process;
    css::uno::Reference<css::bridge::XBridge> m_bridge;
    rtl::Reference<BridgeWatch> m_watch;
    css::uno::Reference<css::frame::XDesktop2> m_desktop;
};

// Tests shorten how long a start waits for the office's pipe; 0 or less
// restores the usual bound.
void setConnectBoundForTesting(int milliseconds);

} // namespace talvex::automation::writer
