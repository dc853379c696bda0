#pragma once

#include "platform/FolderRead.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace talvex {

// A few threads that open and read the folders a walk is about to enter,
// while the walk lists the ones before them: on a slow disk or a network
// share the waits then overlap. The walk itself decides, in its own order,
// what it enters; a read made ahead only saves it the open and the read.
// Each read made ahead holds a descriptor until the walk takes it, and so
// does each folder whose subfolders are queued, so `descriptors` bounds
// both the descriptors and the folders held in memory.
class ReadAhead
{
public:
    struct Job;
    using JobRef = std::shared_ptr<Job>;

    explicit ReadAhead(int descriptors);
    // Abandons what is queued and waits for the reads under way, each of
    // which gives up after the part of its folder it is reading.
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // Queues the subfolders `names` of the open folder `fd`, on `device`,
    // to be read in this order before anything queued earlier: the walk
    // enters them before it goes on in the folders above. Nothing, when the
    // descriptors are all in use.
    std::vector<JobRef> queue(int fd, dev_t device, const std::vector<QByteArray> &names);
    // The read made ahead for `job`, waiting while it is under way; false
    // when none was made (not started yet, or the open failed), and the
    // walk opens the folder itself. `entriesRead`: false for a folder on
    // another device, whose entries the walk reads once it has let it in.
    bool take(const JobRef &job, FolderRead &read, bool &entriesRead);
    // The walk will not enter the folder of `job`: its read, if any, is dropped.
    void abandon(const JobRef &job);

    const QByteArray &nameOf(const JobRef &job) const;

    // The most descriptors held at once, for tests and measurements.
    int mostDescriptors() const;

private:
    void work();
    // Called with the lock held.
    void dropParent(Job &job);

    const int m_descriptors;
    mutable std::mutex m_mutex;
    std::condition_variable m_workToDo;
    std::condition_variable m_readDone;
    std::deque<JobRef> m_queue;
    std::vector<JobRef> m_running;
    std::vector<std::thread> m_threads;
    int m_held = 0;
    int m_mostHeld = 0;
    bool m_ending = false;
};

} // namespace talvex
