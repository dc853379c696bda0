#include "automation/SessionHost.h"

#include "automation/SessionCall.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

namespace talvex::automation {

namespace {

class SessionHost : public BackendHost
{
public:
    // A long call, e.g. a paste of many lines, gets on in steps: only a step
    // that takes too long means the application hangs, not the whole call.
    void progressing() override { reportProgress(); }

    QString clipboardText() override
    {
        QString text;
        auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        if (!application)
            return text;
        const auto read = [&text] { text = QGuiApplication::clipboard()->text(); };
        if (QThread::currentThread() == application->thread())
            read();
        else
            QMetaObject::invokeMethod(application, read, Qt::BlockingQueuedConnection);
        return text;
    }
};

} // namespace

BackendHost &sessionHost()
{
    static SessionHost host;
    return host;
}

} // namespace talvex::automation
