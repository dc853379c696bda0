/*
 * Runs posted jobs one at a time on a single std::thread, started by the first post. stop,
 * leaveRunning and the destructor each mark the thread stopped; run then finishes the queued jobs
 * and returns, and any later post runs its job in place. m_busy tells the destructor whether a job
 * is running: a busy thread is detached rather than joined, so a job that never returns cannot
 * keep the process from ending.
 */
#include "automation/SessionThread.h"

namespace talvex::automation {

SessionThread::~SessionThread()
{
    const bool busy = markStopped();
    if (!m_thread.joinable())
        return;
    if (busy)
        m_thread.detach();
    else
        m_thread.join();
}

bool SessionThread::markStopped()
{
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_wake.notify_one();
    return m_busy;
}

void SessionThread::post(std::function<void()> job)
{
    std::unique_lock lock(m_mutex);
    if (m_stopped) {
        lock.unlock();
        job();
        return;
    }
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    m_jobs.push_back(std::move(job));
    m_wake.notify_one();
}

// Once stopped, nothing else starts or touches the thread object: a post
// runs its job in place.
void SessionThread::stop()
{
    markStopped();
    if (m_thread.joinable())
        m_thread.join();
}

void SessionThread::leaveRunning()
{
    markStopped();
    if (m_thread.joinable())
        m_thread.detach();
}

void SessionThread::run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopped || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
        }
        job();
        // Dropped before m_busy clears, so releases triggered by the job's captures still count as
        // work.
        job = nullptr;
        std::lock_guard lock(m_mutex);
        m_busy = false;
    }
}

SessionThread &sessionThread()
{
    static SessionThread thread;
    return thread;
}

} // namespace talvex::automation
