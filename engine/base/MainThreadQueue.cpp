/*
 * Hands functions from posting threads to the main thread: one mutex guards both the pending
 * functions and the wake-up, and runQueued() takes the whole batch out in one swap.
 */
#include "engine/base/MainThreadQueue.h"

#include <utility>

namespace engine {
namespace {

constexpr std::size_t kQueueReserve = 30;

}  // namespace

MainThreadQueue::MainThreadQueue() { _queue.reserve(kQueueReserve); }

void MainThreadQueue::post(Function function) {
    const std::lock_guard lock(_mutex);
    _queue.push_back(std::move(function));
    if (_wakeUp) {
        _wakeUp();
    }
}

void MainThreadQueue::runQueued() {
    std::vector<Function> queued;
    {
        const std::lock_guard lock(_mutex);
        if (_queue.empty()) {
            return;
        }
        queued.swap(_queue);
        _queue.reserve(kQueueReserve);
    }
    // The lock is released by now. The mutex is not recursive, so a function that calls post()
    // would otherwise deadlock.
    for (Function& function : queued) {
        function();
    }
}

void MainThreadQueue::setWakeUp(WakeUp wakeUp) {
    const std::lock_guard lock(_mutex);
    _wakeUp = std::move(wakeUp);
}

double MainThreadQueue::secondsUntilFrameDue() const {
    const std::lock_guard lock(_mutex);
    return _queue.empty() ? kNoFrameDue : 0.0;
}

}  // namespace engine
