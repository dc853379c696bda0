/*
 * Learns on X11 the frame a window manager puts around one top-level window. Construction fetches
 * the native connection and the _NET_FRAME_EXTENTS atom, and installs the native event filter only
 * when both exist. The filter watches property changes of that window and emits frameChanged
 * later, through the event queue. learnFrameBeforeShow sends the manager a frame request and runs
 * a local event loop until that signal or its time bound.
 */
#include "platform/widgets/FrameWatch.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace talvex {

namespace {

xcb_connection_t *x11Connection()
{
    // Null on any platform other than X11, and the constructor then leaves the watch inert.
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// xcb replies are allocated with malloc and must be released with free.
template <typename Reply> std::unique_ptr<Reply, decltype(&std::free)> owned(Reply *reply)
{
    return {reply, &std::free};
}

} // namespace

FrameWatch::FrameWatch(QWidget *window) : QObject(window), m_window(window)
{
    m_connection = x11Connection();
    if (!m_connection)
        return;
    // The frame's extents, as the window-manager hints of freedesktop.org name them.
    m_extentsAtom = atom("_NET_FRAME_EXTENTS");
    // The destructor tests the same atom, so it removes only a filter that was installed.
    if (m_extentsAtom)
        qGuiApp->installNativeEventFilter(this);
}

FrameWatch::~FrameWatch()
{
    // The application object may already be gone when the window outlives it.
    if (m_extentsAtom && qGuiApp)
        qGuiApp->removeNativeEventFilter(this);
}

quint32 FrameWatch::atom(const char *name) const
{
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    // Passing false for only_if_exists makes the server create the atom when it is not yet known.
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name),
        nullptr));
    // A failed request gives a null reply, which turns into atom 0, meaning unknown.
    return reply ? reply->atom : 0;
}

bool FrameWatch::managerOffers(quint32 root, quint32 feature) const
{
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    const auto reply = owned(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, false, root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
        nullptr));
    // Anything but a list of 32-bit values cannot be read as atoms.
    if (!reply || reply->format != 32)
        return false;
    const auto *features = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    // The value length comes in bytes, so it is divided by the size of one atom.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i) {
        if (features[i] == feature)
            return true;
    }
    return false;
}

bool FrameWatch::learnFrameBeforeShow(int boundMs)
{
    if (!m_extentsAtom)
        return false;
    auto *connection = static_cast<xcb_connection_t *>(m_connection);
    // winId makes the native window when there is none yet, which the request needs before the
    // first show.
    const auto window = xcb_window_t(m_window->winId());
    const auto tree =
        owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    const quint32 request = atom("_NET_REQUEST_FRAME_EXTENTS");
    if (!tree || !request || !managerOffers(tree->root, request))
        return false;

    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    // Client messages meant for the window manager go to the root window with both substructure
    // masks.
    xcb_send_event(connection, false, tree->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    // Flushed so the request leaves before the wait begins.
    xcb_flush(connection);

    // The manager answers by setting the property; the bound is only for a
    // manager that claims to answer and does not.
    QEventLoop answer;
    bool answered = false;
    // Connected before the loop runs, so an answer that arrives while events are handled is not
    // missed.
    const QMetaObject::Connection taken = connect(this, &FrameWatch::frameChanged, &answer, [&] {
        answered = true;
        answer.quit();
    });
    QTimer::singleShot(boundMs, &answer, &QEventLoop::quit);
    // User input is held back, so no click or key acts on the window while it waits.
    answer.exec(QEventLoop::ExcludeUserInputEvents);
    // Disconnected so a later frameChanged does not reach the local loop once it is gone.
    disconnect(taken);
    return answered;
}

bool FrameWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only marks an event sent by another client, so it is masked off before the type
    // is compared.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
    if (change->atom == m_extentsAtom && m_window->internalWinId() == change->window) {
        // The toolkit reads the property itself after this filter has seen
        // it; the news goes out once it has.
        QMetaObject::invokeMethod(this, &FrameWatch::frameChanged, Qt::QueuedConnection);
    }
    // Returning false lets the toolkit handle the event as well, which is how it reads the new
    // frame.
    return false;
}

} // namespace talvex
