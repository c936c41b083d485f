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

void FileUtils::setCallbackScheduler(Scheduler* scheduler) {
    if (scheduler != nullptr) {
        scheduler->retain();
    }
    Scheduler* previous = nullptr;
    {
        const std::lock_guard<std::mutex> guard(_callbackLock);
        previous = std::exchange(_callbackScheduler, scheduler);
    }
    if (previous != nullptr) {
        previous->release();
    }
}

void FileUtils::finishAsyncWork() const { _asyncWorker->waitUntilIdle(); }

bool FileUtils::startAsync(const char* operation, std::function<std::function<void()>()> work) const {
    {
        const std::lock_guard<std::mutex> guard(_callbackLock);
        if (_callbackScheduler == nullptr) {
            writeLog("%s: no scheduler to report to; setCallbackScheduler comes first", operation);
            return false;
        }
    }
    _asyncWorker->post([this, work = std::move(work)] { deliverOnMainThread(work()); });
    return true;
}

void FileUtils::deliverOnMainThread(std::function<void()> delivery) const {
    // Held across the hand-over so that the scheduler cannot be released meanwhile. A
    // scheduler taken away in between gets nothing: there is no main thread to report to.
    const std::lock_guard<std::mutex> guard(_callbackLock);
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

template <typename Result, typename Callback>
std::function<void()> deliveryOf(Result result, Callback callback) {
    return [result = std::move(result), callback = std::move(callback)]() mutable {
        callback(std::move(result));
    };
}

}  // namespace

bool FileUtils::readTextAsync(const std::string& name, std::function<void(std::string)> callback) const {
    return startAsync("FileUtils::readTextAsync",
                      [this, path = readTarget(resolvePath(name), name), callback = std::move(callback)] {
                          return deliveryOf(readText(path), callback);
                      });
}

bool FileUtils::readBytesAsync(const std::string& name, std::function<void(Data)> callback) const {
    return startAsync("FileUtils::readBytesAsync",
                      [this, path = readTarget(resolvePath(name), name), callback = std::move(callback)] {
                          return deliveryOf(readBytes(path), callback);
                      });
}

bool FileUtils::mapFromFileAsync(const std::string& name, std::function<void(ValueMap)> callback) const {
    return startAsync("FileUtils::mapFromFileAsync",
                      [this, path = readTarget(resolvePath(name), name), callback = std::move(callback)] {
                          return deliveryOf(mapFromFile(path), callback);
                      });
}

bool FileUtils::listFromFileAsync(const std::string& name, std::function<void(ValueVector)> callback) const {
    return startAsync("FileUtils::listFromFileAsync",
                      [this, path = readTarget(resolvePath(name), name), callback = std::move(callback)] {
                          return deliveryOf(listFromFile(path), callback);
                      });
}

bool FileUtils::writeMapToFileAsync(ValueMap map, const std::string& path,
                                    std::function<void(bool)> callback) const {
    return startAsync("FileUtils::writeMapToFileAsync",
                      [this, map = std::move(map), path, callback = std::move(callback)] {
                          return deliveryOf(writeMapToFile(map, path), callback);
                      });
}

bool FileUtils::writeListToFileAsync(ValueVector list, const std::string& path,
                                     std::function<void(bool)> callback) const {
    return startAsync("FileUtils::writeListToFileAsync",
                      [this, list = std::move(list), path, callback = std::move(callback)] {
                          return deliveryOf(writeListToFile(list, path), callback);
                      });
}

bool FileUtils::writeDataAsync(Data data, const std::string& path, std::function<void(bool)> callback) const {
    return startAsync("FileUtils::writeDataAsync",
                      [this, data = std::move(data), path, callback = std::move(callback)] {
                          return deliveryOf(writeData(data, path), callback);
                      });
}

bool FileUtils::writeStringAsync(std::string text, const std::string& path,
                                 std::function<void(bool)> callback) const {
    return startAsync("FileUtils::writeStringAsync",
                      [this, text = std::move(text), path, callback = std::move(callback)] {
                          return deliveryOf(writeString(text, path), callback);
                      });
}

bool FileUtils::createDirectoryAsync(const std::string& path, std::function<void(bool)> callback) const {
    return startAsync("FileUtils::createDirectoryAsync", [this, path, callback = std::move(callback)] {
        return deliveryOf(createDirectory(path), callback);
    });
}

bool FileUtils::removeDirectoryAsync(const std::string& path, std::function<void(bool)> callback) const {
    return startAsync("FileUtils::removeDirectoryAsync", [this, path, callback = std::move(callback)] {
        return deliveryOf(removeDirectory(path), callback);
    });
}

bool FileUtils::removeFileAsync(const std::string& path, std::function<void(bool)> callback) const {
    return startAsync("FileUtils::removeFileAsync", [this, path, callback = std::move(callback)] {
        return deliveryOf(removeFile(path), callback);
    });
}

bool FileUtils::renameFileAsync(const std::string& from, const std::string& to,
                                std::function<void(bool)> callback) const {
    return startAsync("FileUtils::renameFileAsync", [this, from, to, callback = std::move(callback)] {
        return deliveryOf(renameFile(from, to), callback);
    });
}

bool FileUtils::fileSizeAsync(const std::string& path, std::function<void(std::int64_t)> callback) const {
    return startAsync("FileUtils::fileSizeAsync", [this, path, callback = std::move(callback)] {
        return deliveryOf(fileSize(path), callback);
    });
}

bool FileUtils::listFilesAsync(const std::string& directory,
                               std::function<void(std::vector<std::string>)> callback) const {
    return startAsync("FileUtils::listFilesAsync",
                      [this, path = readTarget(resolveDirectory(directory), directory),
                       callback = std::move(callback)] { return deliveryOf(listFiles(path), callback); });
}

bool FileUtils::listFilesRecursivelyAsync(const std::string& directory,
                                          std::function<void(std::vector<std::string>)> callback) const {
    return startAsync(
        "FileUtils::listFilesRecursivelyAsync",
        [this, path = readTarget(resolveDirectory(directory), directory), callback = std::move(callback)] {
            std::vector<std::string> entries;
            listFilesRecursively(path, entries);
            return deliveryOf(std::move(entries), callback);
        });
}

}  // namespace engine
