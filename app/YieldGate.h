#pragma once

#include <QtGlobal>

#include <chrono>

namespace talvex {

// Which of a walking run's yields take their pass over the pending events:
// one whose previous pass is at least an interval ago. A pass costs the
// event loop's round and a system call, more than the walk spends on an
// entry; a click that waits a millisecond for it waits no longer than the
// user can tell.
class YieldGate
{
public:
    using Clock = qint64 (*)(); // nanoseconds, steady

    static qint64 steadyNanoseconds()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // The run starts as if it had just taken a pass.
    explicit YieldGate(qint64 intervalNanoseconds, Clock clock = steadyNanoseconds)
        : m_interval(intervalNanoseconds), m_clock(clock), m_lastPass(clock())
    {
    }

    // True when this yield takes its pass; otherwise it is held back.
    bool passDue()
    {
        const qint64 now = m_clock();
        m_heldBack = now - m_lastPass < m_interval;
        if (!m_heldBack)
            m_lastPass = now;
        return !m_heldBack;
    }

    // True when the last yield was held back: the run's end takes its pass then.
    bool owesPass()
    {
        const bool owed = m_heldBack;
        if (owed) {
            m_heldBack = false;
            m_lastPass = m_clock();
        }
        return owed;
    }

private:
    qint64 m_interval;
    Clock m_clock;
    qint64 m_lastPass;
    bool m_heldBack = false;
};

} // namespace talvex
