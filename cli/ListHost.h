#pragma once

#include "cli/LineWriter.h"
#include "listing/RunControl.h"
#include "listing/TreeLines.h"

#include <QElapsedTimer>
#include <QStringList>

namespace talvex {

// Ctrl+C asks the running listing to stop, as the stop label does: the
// signal handler only sets a flag, which the run's next stop test reads. A
// second Ctrl+C ends the program at once.
void installInterruptStop();
bool interruptAsked();

// The lines of a tree run to `out`, in their order.
void writeTreeLines(const TreeLineList &lines, LineWriter &out);

// The run host of the command line: no event loop to give a turn to, so a
// yield hands the lines gathered so far to the output, and the count goes to
// a progress line on a terminal.
class ListHost : public RunHost
{
public:
    // `progressFd` is where the progress count goes once the run has taken
    // a second, or -1 for none.
    ListHost(LineWriter &out, int progressFd);
    ~ListHost() override;
    ListHost(const ListHost &) = delete;
    ListHost &operator=(const ListHost &) = delete;

    // Lines that the run appends to and that a yield moves to the output.
    void drainAtYields(TreeLineList *lines) { m_pending = lines; }
    // Clears the progress line, if one was shown.
    void endProgress();

    Stop stopState() override;
    qint32 nameCount() const override { return m_nameCount; }
    void addNames(qint32 names) override { m_nameCount += names; }
    void showCount(const QString &text) override;
    void yield() override;
    void passOnLines() override;
    // Says on standard error which folder was passed by and why.
    void folderSkipped(const QString &path, FolderSkip why, int error) override;

    // Whether a folder could not be read, so the listing is not complete.
    bool somethingUnread() const { return m_unread; }

private:
    LineWriter &m_out;
    int m_progressFd;
    Stop m_stopState = Stop::None;
    qint32 m_nameCount = 0;
    TreeLineList *m_pending = nullptr;
    QElapsedTimer m_clock;
    qint64 m_lastShown = 0;
    unsigned m_countCalls = 0;
    bool m_progressShown = false;
    bool m_unread = false;
};

// The line standard error shows for a folder a walk passed by.
QString skipMessage(const QString &path, FolderSkip why, int error);

} // namespace talvex
