#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWidget;

namespace talvex {

// The frame a window manager puts around a top-level window. A manager frames
// a window when it likes, after the window is shown, and says how big the
// frame is in a property of the window; the toolkit takes that in but tells
// the widget nothing, as the window's own size has not changed. Without a
// window manager, or on another platform than X11, there is no frame.
class FrameWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit FrameWatch(QWidget *window);
    ~FrameWatch() override;

    // Asks the window manager, before the window is first shown, what frame
    // it will give it, and handles events until it has answered or the
    // bound has passed. True when the toolkit now knows the frame; false
    // without a manager that answers such a question.
    bool learnFrameBeforeShow(int boundMs);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    // The frame came or changed; sent once the toolkit has taken it in.
    void frameChanged();

private:
    quint32 atom(const char *name) const;
    bool managerOffers(quint32 root, quint32 feature) const;

    QWidget *m_window;
    void *m_connection = nullptr;
    quint32 m_extentsAtom = 0;
};

} // namespace talvex
