// The file utilities' asynchronous forms: each runs its synchronous twin on the worker
// thread and hands the result to the callback scheduler's main thread.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FileUtilsAsyncWorker.h"
#include "engine/platform/Log.h"

namespace engine {

// Swaps in a new scheduler and drops the old one. The new reference is taken before the swap and
// the old one given up after it, so passing the scheduler that is already set only moves its count
// up by one and down again. Null detaches, after which runAsync refuses new work.
void FileUtils::setCallbackScheduler(Scheduler* scheduler) {
    if (scheduler != nullptr) {
        scheduler->retain();
    }
    Scheduler* previous = nullptr;
    {
        const std::lock_guard<std::mutex> guard(_callbackLock);
        previous = std::exchange(_callbackScheduler, scheduler);
    }
    // Released outside _callbackLock, so whatever a last release sets off does not run under a
    // lock that the worker also takes.
    if (previous != nullptr) {
        previous->release();
    }
}

// Waits for the queued operations and their hand-over to the scheduler, which is the last step of
// each task; it does not promise that the callbacks have run. Calling it from inside an operation
// would wait forever, since the worker counts as busy until that operation returns.
void FileUtils::finishAsyncWork() const { _asyncWorker->waitUntilIdle(); }

// Queues work for the worker thread and passes what it returns to callback. True means queued, not
// succeeded: the outcome of the operation itself reaches the caller through the callback alone. On
// false nothing was queued and the callback is never called.
template <typename Result, typename Work>
bool FileUtils::runAsync(const char* operation, std::function<void(Result)> callback, Work work) const {
    {
        // An early refusal only. The lock is dropped before the task is posted, so the scheduler
        // can still change while the task waits; deliverOnMainThread therefore looks at it again.
        const std::lock_guard<std::mutex> guard(_callbackLock);
        if (_callbackScheduler == nullptr) {
            writeLog("%s: no scheduler to report to; setCallbackScheduler comes first", operation);
            return false;
        }
    }
    // The task holds a bare this, so the object must stay alive until the task has run. The outer
    // lambda is not mutable, which is why callback is copied into the delivery instead of moved.
    _asyncWorker->post([this, work = std::move(work), callback = std::move(callback)] {
        // The capture calls work() before deliverOnMainThread is entered, so the file operation
        // runs without _callbackLock and a slow read does not hold up setCallbackScheduler. The
        // inner lambda is mutable so that the result can be moved out.
        deliverOnMainThread([result = work(), callback]() mutable { callback(std::move(result)); });
    });
    return true;
}

void FileUtils::deliverOnMainThread(std::function<void()> delivery) const {
    // Held across the hand-over so that the scheduler cannot be released meanwhile. A
    // scheduler taken away in between gets nothing: there is no main thread to report to.
    const std::lock_guard<std::mutex> guard(_callbackLock);
    // With the scheduler gone the delivery is destroyed together with its result, and a caller
    // that was told true hears nothing more.
    if (_callbackScheduler != nullptr) {
        _callbackScheduler->runOnMainThread(std::move(delivery));
    }
}

namespace {

// Where a read should happen: the resolved path, or the name itself when the search found
// nothing, so that the read reports the miss.
std::string readTarget(const std::string& resolved, const std::string& name) {
    return resolved.empty() ? name : resolved;
}

}  // namespace

// The lookup is an argument of the call, so it runs on the calling thread, even if runAsync then
// refuses. The worker gets the path found at that moment and passes it through readText's own
// lookup.
bool FileUtils::readTextAsync(const std::string& name, std::function<void(std::string)> callback) const {
    return runAsync("FileUtils::readTextAsync", std::move(callback),
                    [this, path = readTarget(resolvePath(name), name)] { return readText(path); });
}

bool FileUtils::readBytesAsync(const std::string& name, std::function<void(Data)> callback) const {
    return runAsync("FileUtils::readBytesAsync", std::move(callback),
                    [this, path = readTarget(resolvePath(name), name)] { return readBytes(path); });
}

// A parse failure is only logged by mapFromFile; the callback gets the map and no separate error.
bool FileUtils::mapFromFileAsync(const std::string& name, std::function<void(ValueMap)> callback) const {
    return runAsync("FileUtils::mapFromFileAsync", std::move(callback),
                    [this, path = readTarget(resolvePath(name), name)] { return mapFromFile(path); });
}

bool FileUtils::listFromFileAsync(const std::string& name, std::function<void(ValueVector)> callback) const {
    return runAsync("FileUtils::listFromFileAsync", std::move(callback),
                    [this, path = readTarget(resolvePath(name), name)] { return listFromFile(path); });
}

// The map is taken by value and moved into the task, so the caller may change its own copy at
// once. The callback's bool is the result of the write.
bool FileUtils::writeMapToFileAsync(ValueMap map, const std::string& path,
                                    std::function<void(bool)> callback) const {
    return runAsync("FileUtils::writeMapToFileAsync", std::move(callback),
                    [this, map = std::move(map), path] { return writeMapToFile(map, path); });
}

bool FileUtils::writeListToFileAsync(ValueVector list, const std::string& path,
                                     std::function<void(bool)> callback) const {
    return runAsync("FileUtils::writeListToFileAsync", std::move(callback),
                    [this, list = std::move(list), path] { return writeListToFile(list, path); });
}

bool FileUtils::writeDataAsync(Data data, const std::string& path, std::function<void(bool)> callback) const {
    return runAsync("FileUtils::writeDataAsync", std::move(callback),
                    [this, data = std::move(data), path] { return writeData(data, path); });
}

bool FileUtils::writeStringAsync(std::string text, const std::string& path,
                                 std::function<void(bool)> callback) const {
    return runAsync("FileUtils::writeStringAsync", std::move(callback),
                    [this, text = std::move(text), path] { return writeString(text, path); });
}

// Operations run in the order they were posted, so a write into this directory can be queued right
// behind its creation.
bool FileUtils::createDirectoryAsync(const std::string& path, std::function<void(bool)> callback) const {
    return runAsync("FileUtils::createDirectoryAsync", std::move(callback),
                    [this, path] { return createDirectory(path); });
}

bool FileUtils::removeDirectoryAsync(const std::string& path, std::function<void(bool)> callback) const {
    return runAsync("FileUtils::removeDirectoryAsync", std::move(callback),
                    [this, path] { return removeDirectory(path); });
}

bool FileUtils::removeFileAsync(const std::string& path, std::function<void(bool)> callback) const {
    return runAsync("FileUtils::removeFileAsync", std::move(callback),
                    [this, path] { return removeFile(path); });
}

bool FileUtils::renameFileAsync(const std::string& from, const std::string& to,
                                std::function<void(bool)> callback) const {
    return runAsync("FileUtils::renameFileAsync", std::move(callback),
                    [this, from, to] { return renameFile(from, to); });
}

bool FileUtils::fileSizeAsync(const std::string& path, std::function<void(std::int64_t)> callback) const {
    return runAsync("FileUtils::fileSizeAsync", std::move(callback), [this, path] { return fileSize(path); });
}

// Looks the name up with resolveDirectory, where the file reads use resolvePath.
bool FileUtils::listFilesAsync(const std::string& directory,
                               std::function<void(std::vector<std::string>)> callback) const {
    return runAsync(
        "FileUtils::listFilesAsync", std::move(callback),
        [this, path = readTarget(resolveDirectory(directory), directory)] { return listFiles(path); });
}

bool FileUtils::listFilesRecursivelyAsync(const std::string& directory,
                                          std::function<void(std::vector<std::string>)> callback) const {
    return runAsync("FileUtils::listFilesRecursivelyAsync", std::move(callback),
                    [this, path = readTarget(resolveDirectory(directory), directory)] {
                        // listFilesRecursively fills a vector it is given, while runAsync needs a
                        // returned result, hence the local.
                        std::vector<std::string> entries;
                        listFilesRecursively(path, entries);
                        return entries;
                    });
}

}  // namespace engine
