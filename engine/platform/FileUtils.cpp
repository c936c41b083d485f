#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <thread>
#include <utility>

#include "engine/base/PropertyList.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {

// The instance lives until destroyInstance(); creation is serialised so that two threads
// asking first never build two services.
std::mutex instanceLock;
FileUtils* currentInstance = nullptr;

constexpr std::size_t kCacheBuckets = 8;

constexpr std::uint64_t kReadLimit = std::uint64_t{4} * 1024 * 1024 * 1024;

std::string withFinalSlash(std::string path) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

void emptyCache(std::unordered_map<std::string, std::string>& cache) {
    std::unordered_map<std::string, std::string> fresh;
    fresh.rehash(kCacheBuckets);
    cache.swap(fresh);
}

}  // namespace

FileUtils* FileUtils::instance() {
    const std::lock_guard<std::mutex> guard(instanceLock);
    if (currentInstance == nullptr) {
        std::unique_ptr<FileUtils> created(detail::createPlatformFileUtils());
        if (created && created->init()) {
            currentInstance = created.release();
        }
    }
    return currentInstance;
}

void FileUtils::destroyInstance() {
    FileUtils* doomed = nullptr;
    {
        const std::lock_guard<std::mutex> guard(instanceLock);
        doomed = std::exchange(currentInstance, nullptr);
    }
    if (doomed != nullptr) {
        // The operations still queued call the platform's overrides, which must be alive.
        doomed->finishAsyncWork();
        delete doomed;
    }
}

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

FileUtils::FileUtils() : _asyncWorker(std::make_unique<AsyncWorker>()) {
    _pathCache.rehash(kCacheBuckets);
    _directoryCache.rehash(kCacheBuckets);
}

FileUtils::~FileUtils() {
    _asyncWorker.reset();
    if (_callbackScheduler != nullptr) {
        _callbackScheduler->release();
    }
}

bool FileUtils::init() {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    _resourceRoot = executableDirectory() + "Resources/";
    _searchPaths.push_back(_resourceRoot);
    _resolutionDirectories.emplace_back();
    return true;
}

void FileUtils::clearPathCaches() {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    emptyCache(_pathCache);
    emptyCache(_directoryCache);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    _requestedSearchPaths = paths;
    clearPathCaches();
    _searchPaths.clear();
    bool rootListed = false;
    for (const std::string& requested : paths) {
        rootListed = rootListed || requested == _resourceRoot;
        std::string path = isAbsolute(requested) ? requested : _resourceRoot + requested;
        _searchPaths.push_back(withFinalSlash(std::move(path)));
    }
    if (!rootListed) {
        _searchPaths.push_back(_resourceRoot);
    }
}

std::vector<std::string> FileUtils::searchPaths() const {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    return _searchPaths;
}

std::vector<std::string> FileUtils::requestedSearchPaths() const {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    return _requestedSearchPaths;
}

std::vector<std::string> FileUtils::resolutionDirectories() const {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    return _resolutionDirectories;
}

void FileUtils::setResolutionDirectories(const std::vector<std::string>& directories) {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    if (directories == _resolutionDirectories) {
        return;
    }
    clearPathCaches();
    _resolutionDirectories.clear();
    bool hasEmpty = false;
    for (const std::string& directory : directories) {
        hasEmpty = hasEmpty || directory.empty();
        _resolutionDirectories.push_back(withFinalSlash(directory));
    }
    // The empty entry is what lets a file be found directly inside a search path.
    if (!hasEmpty) {
        _resolutionDirectories.emplace_back();
    }
}

void FileUtils::addResolutionDirectory(const std::string& name, bool atFront) {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    std::string directory = withFinalSlash(name);
    if (atFront) {
        _resolutionDirectories.insert(_resolutionDirectories.begin(), std::move(directory));
    } else {
        _resolutionDirectories.push_back(std::move(directory));
    }
}

std::string FileUtils::resourceRoot() const {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    return _resourceRoot;
}

void FileUtils::setNameLookup(const ValueMap& lookup) {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    clearPathCaches();
    _nameLookup = lookup;
}

void FileUtils::loadNameLookup(const std::string& file) {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    const std::string fullPath = resolvePath(file);
    if (fullPath.empty()) {
        return;
    }
    const ValueMap lookupFile = mapFromFile(fullPath);
    const auto metadata = lookupFile.find("metadata");
    const auto filenames = lookupFile.find("filenames");
    if (metadata == lookupFile.end() || filenames == lookupFile.end()) {
        return;
    }
    const ValueMap& facts = metadata->second.asValueMap();
    const auto version = facts.find("version");
    if (version != facts.end() && version->second.asInt() == 1) {
        setNameLookup(filenames->second.asValueMap());
    }
}

std::string FileUtils::lookupName(const std::string& name) const {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    const auto found = _nameLookup.find(name);
    return found != _nameLookup.end() ? found->second.asString() : name;
}

std::string FileUtils::resolvePath(const std::string& name) const {
    return searchOnce(name, name, _pathCache, &FileUtils::candidatePath);
}

std::string FileUtils::searchOnce(const std::string& name, const std::string& lookupKey, PathCache& cache,
                                  Candidate candidate) const {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    if (name.empty()) {
        return {};
    }
    if (isAbsolute(name)) {
        return name;
    }
    if (const auto cached = cache.find(name); cached != cache.end()) {
        return cached->second;
    }
    const std::string lookedUp = lookupName(lookupKey);
    for (const std::string& searchPath : _searchPaths) {
        for (const std::string& resolution : _resolutionDirectories) {
            std::string found = (this->*candidate)(lookedUp, resolution, searchPath);
            if (!found.empty()) {
                cache.emplace(name, found);
                return found;
            }
        }
    }
    return {};
}

std::string FileUtils::candidatePath(const std::string& name, const std::string& resolution,
                                     const std::string& searchPath) const {
    const std::size_t slash = name.rfind('/');
    const std::size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string directoryPart = name.substr(0, fileStart);
    const std::string filePart = name.substr(fileStart);
    return pathWithinDirectory(searchPath + directoryPart + resolution, filePart);
}

std::string FileUtils::pathWithinDirectory(const std::string& directory, const std::string& file) const {
    std::string path = withFinalSlash(directory) + file;
    return fileExistsAt(path) ? path : std::string();
}

std::string FileUtils::resolveDirectory(const std::string& name) const {
    return searchOnce(name, withFinalSlash(name), _directoryCache, &FileUtils::candidateDirectory);
}

std::string FileUtils::candidateDirectory(const std::string& name, const std::string& resolution,
                                          const std::string& searchPath) const {
    std::string path = searchPath + resolution + name;
    return directoryExistsAt(path) ? path : std::string();
}

std::string FileUtils::pathRelativeTo(const std::string& name, const std::string& relativeFile) const {
    const std::size_t slash = relativeFile.rfind('/');
    const std::string base = slash == std::string::npos ? std::string() : relativeFile.substr(0, slash + 1);
    return base + lookupName(name);
}

bool FileUtils::fileExists(const std::string& name) const {
    if (isAbsolute(name)) {
        return fileExistsAt(name);
    }
    return !resolvePath(name).empty();
}

bool FileUtils::directoryExists(const std::string& name) const {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    if (isAbsolute(name)) {
        return directoryExistsAt(name);
    }
    return !resolveDirectory(name).empty();
}

std::string FileUtils::extensionOf(const std::string& path) const {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        return {};
    }
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension;
}

ReadStatus FileUtils::readContents(const std::string& name, ResizableBuffer& buffer) const {
    if (name.empty()) {
        writeLog("FileUtils::readContents: the file name is empty");
        return ReadStatus::notExists;
    }
    const std::string fullPath = resolvePath(name);
    if (fullPath.empty()) {
        writeLog("FileUtils::readContents: '%s' is not in any search path", name.c_str());
        return ReadStatus::openFailed;
    }
    return readFileAt(fullPath, buffer);
}

bool FileUtils::fitsReadLimit(const std::string& fullPath, std::uint64_t size) {
    if (size >= kReadLimit) {
        writeLog("FileUtils::readContents: '%s' holds %llu bytes, 4 GiB or more", fullPath.c_str(),
                 static_cast<unsigned long long>(size));
        return false;
    }
    return true;
}

std::string FileUtils::readText(const std::string& name) const {
    std::string text;
    ResizableBufferAdapter<std::string> sink(text);
    readContents(name, sink);
    return text;
}

Data FileUtils::readBytes(const std::string& name) const {
    Data bytes;
    ResizableBufferAdapter<Data> sink(bytes);
    readContents(name, sink);
    return bytes;
}

std::string FileUtils::writableDirectory() const {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    if (!_writableDirectory.empty()) {
        return _writableDirectory;
    }
    return defaultWritableDirectory();
}

void FileUtils::setWritableDirectory(const std::string& path) {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    _writableDirectory = path;
}

ValueMap FileUtils::mapFromFile(const std::string& name) const {
    const Data bytes = readBytes(name);
    std::string failure;
    ValueMap map = mapFromPropertyList(reinterpret_cast<const char*>(bytes.bytes()), bytes.size(), failure);
    if (!failure.empty()) {
        writeLog("FileUtils::mapFromFile: cannot read '%s': %s", resolvePath(name).c_str(), failure.c_str());
    }
    return map;
}

ValueMap FileUtils::mapFromBytes(const char* bytes, std::size_t length) const {
    std::string failure;
    ValueMap map = mapFromPropertyList(bytes, length, failure);
    if (!failure.empty()) {
        writeLog("FileUtils::mapFromBytes: cannot read the %zu bytes: %s", length, failure.c_str());
    }
    return map;
}

ValueVector FileUtils::listFromFile(const std::string& name) const {
    const Data bytes = readBytes(name);
    std::string failure;
    ValueVector list =
        listFromPropertyList(reinterpret_cast<const char*>(bytes.bytes()), bytes.size(), failure);
    if (!failure.empty()) {
        writeLog("FileUtils::listFromFile: cannot read '%s': %s", resolvePath(name).c_str(), failure.c_str());
    }
    return list;
}

bool FileUtils::writeMapToFile(const ValueMap& map, const std::string& path) const {
    const std::string text = propertyListText(map);
    return writeFile(text.data(), text.size(), path, "FileUtils::writeMapToFile");
}

bool FileUtils::writeListToFile(const ValueVector& list, const std::string& path) const {
    const std::string text = propertyListText(list);
    return writeFile(text.data(), text.size(), path, "FileUtils::writeListToFile");
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) {
        writeLog("FileUtils::createDirectory: the path is empty");
        return false;
    }
    if (directoryExists(path)) {
        return true;
    }
    if (!createDirectories(path)) {
        return false;
    }
    if (!directoryExistsAt(path)) {
        writeLog("FileUtils::createDirectory: '%s' exists and is not a directory", path.c_str());
        return false;
    }
    return true;
}

std::string FileUtils::existingDirectory(const std::string& directory) const {
    const std::string resolved = resolveDirectory(directory);
    return !resolved.empty() && directoryExistsAt(resolved) ? resolved : std::string();
}

bool FileUtils::renameFile(const std::string& directory, const std::string& oldName,
                           const std::string& newName) const {
    return renameFile(directory + oldName, directory + newName);
}

bool FileUtils::writeData(const Data& data, const std::string& path) const {
    return writeFile(reinterpret_cast<const char*>(data.bytes()), data.size(), path, "FileUtils::writeData");
}

bool FileUtils::writeString(const std::string& text, const std::string& path) const {
    return writeFile(text.data(), text.size(), path, "FileUtils::writeString");
}

bool FileUtils::writeMap(const ValueMap& map, const std::string& path) const {
    return writeMapToFile(map, path);
}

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
