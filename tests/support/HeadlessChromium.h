/*
 * Each object runs one browser and talks to it by request and answer. start() spawns it with its
 * pipe on descriptors 3 and 4 and checks it with a first command. openPage() makes a tab with its
 * own session, which evaluate() and closePage() then use, and stop() or the destructor ends the
 * browser. Every command goes through call(), which numbers it and reads messages through next()
 * until the answer with that number arrives, queuing events it meets in m_events for
 * waitForEvent(). m_error is shared: each command clears it and a failure leaves its reason there,
 * so read error() before the next command.
 */
#pragma once

// A headless Chromium of our own, driven over its DevTools pipe (file
// descriptors 3 and 4 of the browser, JSON messages ended by NUL): open a
// page, wait for its load, evaluate script in it. Every wait is for an answer
// or an event; the deadline only bounds a browser that hangs.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

// The browser gets the test's own environment through posix_spawn.
extern char **environ;

namespace talvex {

class HeadlessChromium
{
public:
    // Searches PATH; empty when no chromium is found there, which start() reports.
    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("chromium")); }

    // Ends the browser through stop(), which does nothing when none is running.
    ~HeadlessChromium() { stop(); }

    // Empty when the browser runs; else what went wrong.
    QString start()
    {
        if (program().isEmpty())
            return QStringLiteral("chromium is not installed");
        if (!m_profile.isValid())
            return QStringLiteral("no temporary folder for the profile");
        // Index 0 of each pair is the read end, 1 the write end: commands go into toBrowser,
        // answers come out of fromBrowser.
        int toBrowser[2];
        int fromBrowser[2];
        // O_CLOEXEC keeps every end out of the browser except the two the spawn actions copy to 3
        // and 4, since a dup2 copy does not carry that flag.
        if (::pipe2(toBrowser, O_CLOEXEC) != 0 || ::pipe2(fromBrowser, O_CLOEXEC) != 0)
            return QStringLiteral("no pipe");
        // Far above 3 and 4, so the child's dup2 calls cannot clobber each other.
        m_write = highCopy(toBrowser[1]);
        m_read = highCopy(fromBrowser[0]);
        const int browserIn = highCopy(toBrowser[0]);
        const int browserOut = highCopy(fromBrowser[1]);
        const QByteArray log = QFile::encodeName(m_profile.filePath(QStringLiteral("browser.log")));
        QList<QByteArray> args{QFile::encodeName(program()),
                               "--headless=new",
                               "--remote-debugging-pipe",
                               "--user-data-dir=" + QFile::encodeName(m_profile.path()),
                               "--no-first-run",
                               "--no-default-browser-check",
                               "--disable-gpu",
                               "--disable-extensions",
                               "--disable-sync",
                               "--disable-background-networking",
                               "--disable-background-timer-throttling",
                               "--disable-renderer-backgrounding",
                               "--disable-backgrounding-occluded-windows",
                               "--window-size=1280,900"};
        if (::geteuid() == 0)
            args.append("--no-sandbox"); // its sandbox refuses to run as root
        args.append("about:blank");
        std::vector<char *> argv;
        // argv points into the QByteArrays of args, so args must outlive the spawn call.
        for (QByteArray &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The actions run in the child in this order: browserIn becomes 3, browserOut 4, then
        // stdout opens the log and stderr copies it, so both streams land in browser.log.
        posix_spawn_file_actions_adddup2(&actions, browserIn, 3);
        posix_spawn_file_actions_adddup2(&actions, browserOut, 4);
        posix_spawn_file_actions_addopen(&actions, 1, log.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int failed = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(browserIn);
        ::close(browserOut);
        // posix_spawn returns the error number instead of setting errno; m_pid is reset so stop()
        // does not wait on a process that never ran.
        if (failed != 0) {
            m_pid = 0;
            return QStringLiteral("chromium cannot start: ") +
                   QString::fromLocal8Bit(strerror(failed));
        }
        // The first round trip over the pipe shows the browser listens; an empty result means
        // call() failed and left its reason in m_error.
        const QJsonObject version = call(QStringLiteral("Browser.getVersion"));
        return version.isEmpty() ? m_error : QString();
    }

    QString error() const { return m_error; }

    // The end of the browser's own log, for a failure's message.
    QString log() const
    {
        // Read on demand, so it holds whatever the browser has written so far, cut to the last
        // 2000 bytes.
        QFile file(m_profile.filePath(QStringLiteral("browser.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().right(2000))
                                              : QString();
    }

    // A command and its result; error() is empty after it unless it failed.
    QJsonObject call(const QString &method, const QJsonObject &params = {},
                     const QString &session = {}, int seconds = 120)
    {
        m_error.clear();
        // Ids count up from 1, so the answer to this command can be told apart from late answers
        // to earlier ones.
        const int id = ++m_lastId;
        QJsonObject message{{"id", id}, {"method", method}, {"params", params}};
        if (!session.isEmpty())
            message["sessionId"] = session;
        // Compact JSON never holds a raw NUL byte, so the appended NUL can mark the message's end
        // on the pipe.
        QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
        bytes.append('\0');
        if (!writeAll(bytes)) {
            m_error = method + QStringLiteral(": the browser's pipe is closed");
            return {};
        }
        // One deadline for the whole wait, across every message read; 120 seconds unless the
        // caller gives another.
        const QDeadlineTimer deadline(seconds * 1000);
        for (;;) {
            const QJsonObject answer = next(deadline);
            if (answer.isEmpty()) {
                m_error = method + QStringLiteral(": ") + m_error;
                return {};
            }
            // Messages without an id are events; they are queued for waitForEvent() rather than
            // dropped.
            if (!answer.contains(QStringLiteral("id"))) {
                m_events.append(answer);
                continue;
            }
            // An answer with another id belongs to an earlier command whose wait already ended,
            // and is skipped.
            if (answer["id"].toInt() != id)
                continue;
            // A protocol error's message becomes error() and the result is empty, as after a
            // timeout.
            if (answer.contains(QStringLiteral("error"))) {
                m_error = method + QStringLiteral(": ") + answer["error"]["message"].toString();
                return {};
            }
            return answer["result"].toObject();
        }
    }

    // Waits for an event of a session; events seen while waiting for answers count too.
    bool waitForEvent(const QString &method, const QString &session, int seconds = 120)
    {
        const QDeadlineTimer deadline(seconds * 1000);
        for (;;) {
            // Queued events are scanned oldest first; a match is removed together with every event
            // before it, so later events stay for the next wait.
            for (qsizetype i = 0; i < m_events.size(); ++i) {
                if (m_events[i]["method"].toString() == method &&
                    m_events[i]["sessionId"].toString() == session) {
                    m_events.remove(0, i + 1);
                    return true;
                }
            }
            // Nothing matched: the queue is emptied, and from here on only events read during this
            // wait are looked at.
            m_events.clear();
            const QJsonObject event = next(deadline);
            if (event.isEmpty()) {
                m_error = method + QStringLiteral(": ") + m_error;
                return false;
            }
            // Answers with an id that arrive here are not kept.
            if (!event.contains(QStringLiteral("id")))
                m_events.append(event);
        }
    }

    // A new tab showing `url`, once its load event has fired; its session, or empty.
    QString openPage(const QString &url)
    {
        // The tab starts blank, so the session exists and Page events are on before the real page
        // loads.
        const QString target =
            call(QStringLiteral("Target.createTarget"), {{"url", "about:blank"}})["targetId"]
                .toString();
        if (target.isEmpty())
            return {};
        // flatten makes the session's messages travel on this same pipe, tagged with sessionId,
        // which call() and waitForEvent() rely on.
        const QString session = call(QStringLiteral("Target.attachToTarget"),
                                     {{"targetId", target}, {"flatten", true}})["sessionId"]
                                    .toString();
        if (session.isEmpty())
            return {};
        m_targets.insert(session, target);
        // Without Page.enable the browser sends no Page.loadEventFired.
        call(QStringLiteral("Page.enable"), {}, session);
        if (!m_error.isEmpty())
            return {};
        // Events queued so far, such as the blank page's, are dropped so an earlier load event
        // cannot end the wait below.
        m_events.clear();
        // A failed navigation comes back as a result holding errorText, not as a protocol error.
        if (call(QStringLiteral("Page.navigate"), {{"url", url}}, session).contains("errorText"))
            return {};
        if (!waitForEvent(QStringLiteral("Page.loadEventFired"), session))
            return {};
        return session;
    }

    void closePage(const QString &session)
    {
        // The session's tab is forgotten and closed; a failure is left in error().
        call(QStringLiteral("Target.closeTarget"), {{"targetId", m_targets.take(session)}});
    }

    // Runs `expression` in the page, awaiting a promise it gives; its value as
    // JSON, or an invalid value with error() set when it threw.
    QJsonValue evaluate(const QString &session, const QString &expression, int seconds = 120)
    {
        // returnByValue brings the value back as JSON rather than a handle to a page object;
        // awaitPromise makes a promise's settled value the result.
        const QJsonObject result =
            call(QStringLiteral("Runtime.evaluate"),
                 {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}},
                 session, seconds);
        if (result.contains(QStringLiteral("exceptionDetails"))) {
            const QJsonObject details = result["exceptionDetails"].toObject();
            // The thrown value's description is preferred; the exception's plain text is the
            // fallback.
            m_error = details["exception"]["description"].toString();
            if (m_error.isEmpty())
                m_error = details["text"].toString();
            return QJsonValue(QJsonValue::Undefined);
        }
        // call() itself failed, and m_error already holds its reason.
        if (!m_error.isEmpty())
            return QJsonValue(QJsonValue::Undefined);
        return result["result"]["value"];
    }

    void stop()
    {
        if (m_pid <= 0)
            return;
        // A 10 second limit, so a browser that hangs holds the test up only briefly before it is
        // killed.
        call(QStringLiteral("Browser.close"), {}, {}, 10);
        // The browser closes its end of the pipe as it exits.
        const QDeadlineTimer deadline(10'000);
        // Reads until next() fails: either at end of file, which sets m_closed, or at the
        // deadline.
        while (m_read >= 0 && !next(deadline).isEmpty()) {
        }
        // Still open after the deadline: the browser is killed so waitpid below cannot block for
        // ever.
        if (!m_closed)
            ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = 0;
        ::close(m_read);
        ::close(m_write);
        // Reset so a later stop() finds no browser and returns at once.
        m_read = m_write = -1;
    }

private:
    // If the pipe's ends were, say, browserIn 4 and browserOut 3, dup2(4, 3) would overwrite
    // browserOut before it was copied to 4; copies at 10 or above avoid that. The original is
    // closed, leaving only the copy.
    static int highCopy(int fd)
    {
        const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
        ::close(fd);
        return high;
    }

    // A pipe write may take fewer bytes than asked, so the loop resumes where it stopped; zero or
    // an error other than EINTR means the browser's end is gone.
    bool writeAll(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_write, bytes.constData() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    // The next message from the browser; empty, with m_error set, at the
    // deadline or when the pipe closed.
    QJsonObject next(const QDeadlineTimer &deadline)
    {
        for (;;) {
            // One read may bring several messages or part of one; whatever follows the first NUL
            // stays in m_buffer for the next call.
            const qsizetype end = m_buffer.indexOf('\0');
            if (end >= 0) {
                const QByteArray message = m_buffer.left(end);
                m_buffer.remove(0, end + 1);
                // Text that does not parse as a JSON object comes back as an empty object.
                return QJsonDocument::fromJson(message).object();
            }
            // Checked only once no whole message is left in the buffer, so messages sent before
            // end of file are still delivered.
            if (m_closed) {
                m_error = QStringLiteral("the browser ended");
                return {};
            }
            pollfd wait{m_read, POLLIN, 0};
            // remainingTime() is in milliseconds and clamped at zero, so an expired deadline polls
            // once without waiting.
            const int ready = ::poll(&wait, 1, int(qMax<qint64>(deadline.remainingTime(), 0)));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0) {
                m_error = QStringLiteral("no answer from the browser in time");
                return {};
            }
            char chunk[65536];
            const ssize_t n = ::read(m_read, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            // End of file or a read error marks the pipe closed; the next turn of the loop reports
            // it.
            if (n <= 0)
                m_closed = true;
            else
                m_buffer.append(chunk, n);
        }
    }

    QTemporaryDir m_profile;
    pid_t m_pid = 0;
    int m_read = -1;
    int m_write = -1;
    // Set once reading met end of file; it stays set.
    bool m_closed = false;
    int m_lastId = 0;
    QByteArray m_buffer;
    QList<QJsonObject> m_events;
    QHash<QString, QString> m_targets; // session: its tab
    QString m_error;
};

} // namespace talvex
