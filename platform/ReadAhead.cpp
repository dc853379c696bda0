#include "platform/ReadAhead.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace talvex {

namespace {

// One thread to begin with: on a warm cache more only contend with the
// walk for the cores. Each time the walk has waited for a read longer than
// a read from the cache takes, one more, so the waits of a slow disk or
// share overlap (measured with bench_walk_io: a folder tree on a file
// system that answers after 1 ms took 0.84 s on one thread, 0.48 s on two,
// 0.28 s on four and 0.19 s on eight).
constexpr int kFirstThreads = 1;
constexpr int kMostThreads = 8;
constexpr std::chrono::microseconds kSlowRead{1000};

} // namespace

// The parent's descriptor, duplicated so the walk may give its own back
// while reads of its subfolders wait; closed once its last job has opened
// its folder or been dropped.
struct ParentFolder
{
    int fd = -1;
    int jobsLeft = 0;
    ~ParentFolder()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

struct ReadAhead::Job
{
    enum class State { Queued, Running, Done, Abandoned };
    std::shared_ptr<ParentFolder> parent;
    dev_t parentDevice = 0;
    QByteArray name;
    State state = State::Queued;
    FolderRead read;
    bool opened = false;
    bool entriesRead = false;
    std::atomic_bool giveUp{false};
};

ReadAhead::ReadAhead(int descriptors) : m_descriptors(descriptors) {}

ReadAhead::~ReadAhead()
{
    std::deque<JobRef> queued;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
        for (const JobRef &job : m_queue)
            job->state = Job::State::Abandoned;
        for (const JobRef &job : m_running)
            job->giveUp = true;
        queued.swap(m_queue);
    }
    m_workToDo.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

std::vector<ReadAhead::JobRef> ReadAhead::queue(int fd, dev_t device,
                                                const std::vector<QByteArray> &names)
{
    std::vector<JobRef> jobs;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // One for the parent, one for a read at least.
        if (names.empty() || m_held + 2 > m_descriptors)
            return jobs;
        auto parent = std::make_shared<ParentFolder>();
        parent->fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (parent->fd < 0)
            return jobs;
        parent->jobsLeft = int(names.size());
        ++m_held;
        m_mostHeld = std::max(m_mostHeld, m_held);
        for (const QByteArray &name : names) {
            auto job = std::make_shared<Job>();
            job->parent = parent;
            job->parentDevice = device;
            job->name = name;
            jobs.push_back(std::move(job));
        }
        m_queue.insert(m_queue.begin(), jobs.begin(), jobs.end());
        if (m_threads.empty()) {
            for (int i = 0; i < kFirstThreads; ++i)
                m_threads.emplace_back([this] { work(); });
        }
    }
    m_workToDo.notify_all();
    return jobs;
}

void ReadAhead::dropParent(Job &job)
{
    if (!job.parent)
        return;
    if (--job.parent->jobsLeft == 0) {
        ::close(job.parent->fd);
        job.parent->fd = -1;
        --m_held;
    }
    job.parent.reset();
}

bool ReadAhead::take(const JobRef &job, FolderRead &read, bool &entriesRead)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (job->state == Job::State::Queued) {
        // Wanted now: the walk is faster opening it than waiting for a thread.
        job->state = Job::State::Abandoned;
        dropParent(*job);
        lock.unlock();
        m_workToDo.notify_one();
        return false;
    }
    if (job->state == Job::State::Running) {
        const auto waitBegun = std::chrono::steady_clock::now();
        m_readDone.wait(lock, [&] { return job->state != Job::State::Running; });
        if (std::chrono::steady_clock::now() - waitBegun > kSlowRead &&
            int(m_threads.size()) < kMostThreads && !m_ending)
            m_threads.emplace_back([this] { work(); });
    }
    if (job->state != Job::State::Done || !job->opened)
        return false;
    job->state = Job::State::Abandoned;
    read = std::move(job->read);
    entriesRead = job->entriesRead;
    // The descriptor is the walk's now.
    --m_held;
    lock.unlock();
    m_workToDo.notify_one();
    return true;
}

void ReadAhead::abandon(const JobRef &job)
{
    FolderRead dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        switch (job->state) {
        case Job::State::Queued:
            dropParent(*job);
            break;
        case Job::State::Running:
            job->giveUp = true;
            break;
        case Job::State::Done:
            if (job->opened)
                --m_held;
            dropped = std::move(job->read);
            break;
        case Job::State::Abandoned:
            break;
        }
        job->state = Job::State::Abandoned;
    }
    m_workToDo.notify_one();
}

const QByteArray &ReadAhead::nameOf(const JobRef &job) const
{
    return job->name; // set once, before the job is shared
}

int ReadAhead::mostDescriptors() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mostHeld;
}

void ReadAhead::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_workToDo.wait(lock, [this] {
            return m_ending ||
                   (!m_queue.empty() &&
                    (m_queue.front()->state == Job::State::Abandoned || m_held < m_descriptors));
        });
        if (m_ending)
            return;
        const JobRef job = m_queue.front();
        m_queue.pop_front();
        if (job->state == Job::State::Abandoned)
            continue;
        job->state = Job::State::Running;
        m_running.push_back(job);
        ++m_held;
        m_mostHeld = std::max(m_mostHeld, m_held);
        const int parentFd = job->parent->fd;
        lock.unlock();

        FolderRead read;
        const bool opened = read.open(parentFd, job->name.constData());
        // A folder on another device may be one the walk does not enter
        // (/proc and its kin): it reads that one itself, once it has let it in.
        const bool entriesRead = opened && read.device() == job->parentDevice;
        if (entriesRead)
            read.readEntries(FolderRead::Keep::Everything, &job->giveUp);

        lock.lock();
        m_running.erase(std::find(m_running.begin(), m_running.end(), job));
        dropParent(*job);
        if (!opened || job->state == Job::State::Abandoned) {
            --m_held;
            // Not opened: the walk opens it itself, for its own answer why not.
            if (job->state == Job::State::Running) {
                job->state = Job::State::Done;
                m_readDone.notify_all();
            }
            // Closed with the lock given back: a slow file system may take its time.
            lock.unlock();
            read.close();
            lock.lock();
            continue;
        }
        job->read = std::move(read);
        job->opened = true;
        job->entriesRead = entriesRead;
        job->state = Job::State::Done;
        m_readDone.notify_all();
    }
}

} // namespace talvex
