#pragma once

#include <QString>

#include <memory>

namespace talvex::automation::writer {

// An office process we started, in a process group of its own so that it
// outlives nothing of ours by accident and can be told apart. It is reaped in
// the background when it ends, so it never lingers as a zombie; it is never
// ended by us.
class OfficeProcess
{
public:
    // Starts soffice accepting UNO connections on the named pipe. Throws Error
    // when LibreOffice is not installed or cannot be started.
    static std::shared_ptr<OfficeProcess> start(const QString &pipeName);

    // True once the process has ended with a failure. Ending without one is
    // what soffice does when it hands our pipe to an office already running.
    bool failed(QString *reason) const;

    struct State;

private:
    explicit OfficeProcess(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    std::shared_ptr<State> m_state;
};

// A pipe name no other office on this machine uses.
QString uniquePipeName();

// Tests start a stand-in instead of soffice; empty restores soffice.
void setOfficeProgramForTesting(const QString &program);

} // namespace talvex::automation::writer
