#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace talvex::automation {

// The one thread every backend object is created, used and released on.
// An office stalls when it needs our clipboard while our user-interface
// thread sits blocked in a call to it, so no backend call may run there.
// A std::thread rather than a QThread: a call that never comes back must not
// keep the process from ending, so the thread can be left behind (detached).
class SessionThread
{
public:
    // Only at process end: an idle thread is ended, a stuck one left behind.
    ~SessionThread();

    // Runs the job on the thread, started when first needed; once the
    // thread is stopped, on the caller's thread.
    void post(std::function<void()> job);
    // Ends the thread after the jobs posted so far.
    void stop();
    // A call that never came back keeps the thread; the process may still end.
    void leaveRunning();

private:
    void run();
    // Marks the thread stopped and wakes it; true while it runs a job.
    bool markStopped();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::thread m_thread;
    bool m_stopped = false;
    bool m_busy = false;
};

SessionThread &sessionThread();

} // namespace talvex::automation
