// A thread of the pass's own that runs one job at a time, so that reading
// ahead and writing behind overlap the work on the lines. It lives no
// longer than its owner: the destructor waits for the job under way.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tarvilo {

class Worker {
  public:
    Worker() = default;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker() { Stop(); }

    // Runs `job` on the worker's thread, which starts with the first job.
    // Waits first for the job before, so jobs run in the order posted.
    void Post(std::function<void()> job);
    // Returns once the job posted last has run.
    void Wait();
    // Waits for the job under way and ends the thread.
    void Stop();

  private:
    void Run();

    std::thread Thread_;
    std::mutex Mutex_;
    std::condition_variable Changed_;
    std::function<void()> Job_;
    bool Busy_ = false;
    bool Stopping_ = false;
};

} // namespace tarvilo
