#include "cli/ListHost.h"

#include "platform/Failure.h"

#include <csignal>
#include <unistd.h>

namespace talvex {

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int)
{
    interrupted = 1;
}

// Reading the clock at every visited entry would cost the walk more than
// the progress line is worth.
const unsigned kClockEvery = 256;
const qint64 kProgressAfterMs = 1000;
const qint64 kProgressEveryMs = 100;

// A progress line that cannot be shown is no failure: its error is dropped.
void writeAll(int fd, const QByteArray &bytes)
{
    writeFully(fd, bytes.constData(), size_t(bytes.size()));
}

} // namespace

void installInterruptStop()
{
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // Writes to a slow reader go on after the handler; the second Ctrl+C
    // meets the default action.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
}

bool interruptAsked()
{
    return interrupted != 0;
}

void writeTreeLines(const TreeLineList &lines, LineWriter &out)
{
    lines.forEachBlock(
        [&out](QByteArrayView block) { out.utf8Lines(block, TreeLineList::kLineEnd); });
}

ListHost::ListHost(LineWriter &out, int progressFd) : m_out(out), m_progressFd(progressFd)
{
    m_clock.start();
}

ListHost::~ListHost()
{
    endProgress();
}

Stop ListHost::stopState()
{
    // Output that cannot be written any more ends the run as well: the
    // rest of the walk would go nowhere.
    if (m_stopState == Stop::None && (interruptAsked() || m_out.error() != 0))
        m_stopState = Stop::ByUser;
    return m_stopState;
}

void ListHost::showCount(const QString &text)
{
    if (m_progressFd < 0 || ++m_countCalls % kClockEvery != 0)
        return;
    const qint64 now = m_clock.elapsed();
    if (now < kProgressAfterMs || (m_progressShown && now - m_lastShown < kProgressEveryMs))
        return;
    m_lastShown = now;
    m_progressShown = true;
    writeAll(m_progressFd, "\r" + text.toUtf8() + " Namen ");
}

void ListHost::yield()
{
    passOnLines();
}

void ListHost::passOnLines()
{
    if (m_pending && !m_pending->isEmpty()) {
        writeTreeLines(*m_pending, m_out);
        m_pending->clear();
    }
}

QString skipMessage(const QString &path, FolderSkip why, int error)
{
    QString reason;
    switch (why) {
    case FolderSkip::None:
    case FolderSkip::Unreadable:
        reason = QStringLiteral("nicht (ganz) gelesen: ") + systemReason(error);
        break;
    case FolderSkip::AlreadyListed:
        reason = QStringLiteral("übersprungen: in diesem Lauf schon aufgeführt");
        break;
    case FolderSkip::KernelFileSystem:
        reason = QStringLiteral("übersprungen: Dateisystem des Kernels");
        break;
    case FolderSkip::OtherFileSystem:
        reason = QStringLiteral("übersprungen: anderes Dateisystem");
        break;
    }
    return QStringLiteral("talvex-list: „%1“ %2\n").arg(path, reason);
}

void ListHost::folderSkipped(const QString &path, FolderSkip why, int error)
{
    if (why == FolderSkip::Unreadable)
        m_unread = true;
    endProgress();
    // The lines so far go out first, so a reader of both streams sees the
    // message where the folder would have been.
    yield();
    m_out.flush();
    writeAll(STDERR_FILENO, skipMessage(path, why, error).toUtf8());
}

void ListHost::endProgress()
{
    if (!m_progressShown)
        return;
    m_progressShown = false;
    writeAll(m_progressFd, "\r\x1b[K");
}

} // namespace talvex
