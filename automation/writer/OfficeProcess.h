#pragma once

#include <QString>

#include <memory>

namespace talvex::automation::writer {

// An office process we started, in a process group of its own. From its start
// until its connection stands, the start is unfinished: one that fails, runs
// out of time or is abandoned has its whole group ended, so nothing of it
// stays behind. Once settled it holds the user's document and is never ended
// by us. Our child is reaped in the background, so it never lingers as a
// zombie.
class OfficeProcess
{
public:
    // Starts soffice accepting UNO connections on the named pipe. Throws Error
    // when LibreOffice is not installed or cannot be started.
    static std::shared_ptr<OfficeProcess> start(const QString &pipeName);

    // True once the process has ended with a failure: a status other than 0,
    // or a signal.
    bool failed(QString *reason) const;
    // True once the process has ended with status 0, which is what soffice
    // does when it hands our pipe to an office already running.
    bool handedOver() const;
    // True once the start has been abandoned; its processes are ended or
    // being ended.
    bool abandoned() const;

    // The connection stands: from now on the office is the user's. False when
    // the start was abandoned first.
    bool settle();
    // Ends the process group unless the start has settled, and waits (bounded)
    // until it is gone. Callable from any thread.
    void abandon();

    struct State;

private:
    explicit OfficeProcess(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    std::shared_ptr<State> m_state;
};

// Abandons every start of this process that has not settled yet. Callable
// from any thread, also while another thread waits on such a start: a UNO
// call stuck on that office fails once the office is gone.
void abandonUnfinishedStarts();

// A pipe name no other office on this machine uses.
QString uniquePipeName();

// Tests start a stand-in instead of soffice; empty restores soffice.
void setOfficeProgramForTesting(const QString &program);

} // namespace talvex::automation::writer
