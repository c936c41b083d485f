// The one thread behind the file utilities' asynchronous forms; private to the file
// utilities' sources.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/platform/FileUtils.h"

namespace engine {

// One thread, started on first use and ended with the worker, runs the operations in the
// order they came.
class FileUtils::AsyncWorker {
public:
    AsyncWorker() = default;
    AsyncWorker(const AsyncWorker&) = delete;
    AsyncWorker& operator=(const AsyncWorker&) = delete;

    // Runs what is still queued, then ends the thread.
    ~AsyncWorker() {
        {
            const std::lock_guard<std::mutex> guard(_lock);
            _stopping = true;
        }
        _wake.notify_one();
        if (_thread.joinable()) {
            _thread.join();
        }
    }

    void post(std::function<void()> task) {
        const std::lock_guard<std::mutex> guard(_lock);
        _tasks.push_back(std::move(task));
        if (!_thread.joinable()) {
            _thread = std::thread([this] { run(); });
        }
        _wake.notify_one();
    }

    // Returns once the queue is empty and no operation is running.
    void waitUntilIdle() {
        std::unique_lock<std::mutex> guard(_lock);
        _idle.wait(guard, [this] { return _tasks.empty() && !_busy; });
    }

private:
    void run() {
        std::unique_lock<std::mutex> guard(_lock);
        for (;;) {
            _wake.wait(guard, [this] { return _stopping || !_tasks.empty(); });
            if (_tasks.empty()) {
                return;
            }
            std::function<void()> task = std::move(_tasks.front());
            _tasks.pop_front();
            _busy = true;
            guard.unlock();
            task();
            guard.lock();
            _busy = false;
            if (_tasks.empty()) {
                _idle.notify_all();
            }
        }
    }

    std::mutex _lock;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<std::function<void()>> _tasks;
    bool _busy = false;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace engine
