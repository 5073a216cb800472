/*
 * One job at a time passes through a single slot under Mutex_; Busy_ stays set from posting until
 * the job has run, and every wait tests it.
 */
#include "engine/io/Worker.h"

namespace tarvilo {

void Worker::Post(std::function<void()> job) {
    std::unique_lock lock(Mutex_);
    Changed_.wait(lock, [this] { return !Busy_; });
    Job_ = std::move(job);
    Busy_ = true;
    if (!Thread_.joinable()) {
        // Still set after an earlier Stop; left so, the new thread would end after one job yet
        // stay joinable, and the next job would never run.
        Stopping_ = false;
        Thread_ = std::thread([this] { Run(); });
    }
    Changed_.notify_all();
}

void Worker::Wait() {
    std::unique_lock lock(Mutex_);
    Changed_.wait(lock, [this] { return !Busy_; });
}

void Worker::Stop() {
    {
        std::unique_lock lock(Mutex_);
        Changed_.wait(lock, [this] { return !Busy_; });
        if (!Thread_.joinable()) return;
        Stopping_ = true;
        Changed_.notify_all();
    }
    // Joined with the mutex released, since Run must retake it to wake and return.
    Thread_.join();
}

void Worker::Run() {
    std::unique_lock lock(Mutex_);
    for (;;) {
        Changed_.wait(lock, [this] { return Busy_ || Stopping_; });
        if (!Busy_) return;
        std::function<void()> job = std::move(Job_);
        lock.unlock();
        job();
        lock.lock();
        Busy_ = false;
        Changed_.notify_all();
    }
}

} // namespace tarvilo
