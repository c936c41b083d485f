// The engine's process-wide file service: finds files through search paths and resolution
// subdirectories, reads them whole, manages files and directories and reads and writes
// property lists. Paths in and out are UTF-8 with forward slashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Data.h"
#include "engine/base/Value.h"

namespace engine {

class Scheduler;

enum class ReadStatus {
    success = 0,
    notExists = 1,   // the requested name is empty
    openFailed = 2,  // not found by the search, or the file cannot be opened
    readFailed = 3,  // reading stopped early; the buffer holds what was read
    tooLarge = 5,    // larger than the read's limit (4 GiB less one byte unless given)
};

// Why a file could not be opened, so a caller can tell the user in words; the log line keeps
// the system's own text.
enum class OpenFailure {
    none,
    notFound,      // no such file, or a folder on the way is missing
    directory,     // the name is a directory's
    accessDenied,  // the system refuses to open it for reading
    other,
};

// What a whole-file read came to: the status, and for openFailed the cause.
struct ReadOutcome {
    ReadStatus status = ReadStatus::success;
    OpenFailure openFailure = OpenFailure::none;
};

// The byte sink readContents fills.
class ResizableBuffer {
public:
    virtual ~ResizableBuffer() = default;
    virtual void resize(std::size_t size) = 0;
    virtual void* buffer() = 0;
};

template <typename T>
class ResizableBufferAdapter;

template <>
class ResizableBufferAdapter<std::string> final : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(std::string& target) : _target(target) {}
    void resize(std::size_t size) override { _target.resize(size); }
    void* buffer() override { return _target.data(); }

private:
    std::string& _target;
};

template <>
class ResizableBufferAdapter<Data> final : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(Data& target) : _target(target) {}
    void resize(std::size_t size) override { _target.resize(size); }
    void* buffer() override { return _target.bytes(); }

private:
    Data& _target;
};

class FileUtils {
public:
    // Creates the platform's file service on first use and runs init(); null when init()
    // fails (the next call tries again).
    static FileUtils* instance();
    static void destroyInstance();

    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;
    virtual ~FileUtils();

    // The resource root becomes "Resources/" beside the executable.
    virtual bool init();
    virtual void clearPathCaches();

    virtual void setSearchPaths(const std::vector<std::string>& paths);
    virtual std::vector<std::string> searchPaths() const;
    virtual std::vector<std::string> requestedSearchPaths() const;
    virtual std::vector<std::string> resolutionDirectories() const;
    virtual void setResolutionDirectories(const std::vector<std::string>& directories);
    virtual void addResolutionDirectory(const std::string& name, bool atFront = false);
    std::string resourceRoot() const;

    virtual void setNameLookup(const ValueMap& lookup);
    // Reads a property list whose "metadata" has "version" 1 and whose "filenames" map
    // becomes the name lookup; any other file changes nothing.
    virtual void loadNameLookup(const std::string& file);
    virtual std::string lookupName(const std::string& name) const;

    virtual bool isAbsolute(const std::string& path) const = 0;
    virtual std::string resolvePath(const std::string& name) const;
    virtual std::string candidatePath(const std::string& name, const std::string& resolution,
                                      const std::string& searchPath) const;
    virtual std::string pathWithinDirectory(const std::string& directory, const std::string& file) const;
    virtual std::string resolveDirectory(const std::string& name) const;
    virtual std::string candidateDirectory(const std::string& name, const std::string& resolution,
                                           const std::string& searchPath) const;
    virtual std::string pathRelativeTo(const std::string& name, const std::string& relativeFile) const;

    virtual bool fileExistsAt(const std::string& path) const = 0;
    virtual bool fileExists(const std::string& name) const;
    virtual bool directoryExistsAt(const std::string& path) const = 0;
    virtual bool directoryExists(const std::string& name) const;
    // From the last "." to the end, ASCII lower-cased; empty when there is no ".".
    virtual std::string extensionOf(const std::string& path) const;

    // The largest file a read takes unless it is given a smaller limit.
    static constexpr std::uint64_t kReadLimit = (std::uint64_t{4} << 30) - 1;

    ReadStatus readContents(const std::string& name, ResizableBuffer& buffer) const {
        return readContents(name, buffer, kReadLimit);
    }
    // A file of more than `limit` bytes (at most kReadLimit) gives tooLarge and an empty
    // buffer; a pipe or device is read no further than one byte past the limit to tell, so
    // an endless one ends too.
    virtual ReadStatus readContents(const std::string& name, ResizableBuffer& buffer,
                                    std::uint64_t limit) const;
    // Reads `path` as it is given, never through the search paths: a relative path is taken
    // from the working directory, as a command line means it. Otherwise as readContents.
    ReadOutcome readFileAsGiven(const std::string& path, ResizableBuffer& buffer, std::uint64_t limit) const;
    // Whatever was read, whatever the status: a missing file gives the empty text.
    virtual std::string readText(const std::string& name) const;
    virtual Data readBytes(const std::string& name) const;

    // The directory set by setWritableDirectory(), else the platform's per-user one.
    virtual std::string writableDirectory() const;
    virtual void setWritableDirectory(const std::string& path);

    // Property lists. An unreadable file, an empty one or a document whose root is not the
    // container asked for gives an empty result.
    virtual ValueMap mapFromFile(const std::string& name) const;
    virtual ValueMap mapFromBytes(const char* bytes, std::size_t length) const;
    virtual ValueVector listFromFile(const std::string& name) const;
    virtual bool writeMapToFile(const ValueMap& map, const std::string& path) const;
    virtual bool writeListToFile(const ValueVector& list, const std::string& path) const;

    // Changing and listing the file system. Paths are used as given (relative ones against
    // the working directory) unless an operation says it resolves them. Failures give false,
    // 0 or a shorter list, with one log line.

    // True when the directory exists afterwards; false when something else stands in the
    // way.
    virtual bool createDirectory(const std::string& path) const;
    // Removes the tree; a symbolic link inside it is removed as a link, never followed.
    virtual bool removeDirectory(const std::string& path) const = 0;
    virtual bool removeFile(const std::string& path) const = 0;
    // Replaces a file at `to` in one step, so `to` never goes missing in between.
    virtual bool renameFile(const std::string& from, const std::string& to) const = 0;
    // `directory` ends in "/"; the names are appended to it.
    bool renameFile(const std::string& directory, const std::string& oldName,
                    const std::string& newName) const;
    virtual std::int64_t fileSize(const std::string& path) const = 0;
    // Entries of the resolved directory, "." and ".." included; directories end in "/".
    virtual std::vector<std::string> listFiles(const std::string& directory) const = 0;
    // The whole tree below, without "." and ".."; each directory is followed by its
    // contents. Linked directories are listed but not entered, so a cycle cannot recur.
    virtual void listFilesRecursively(const std::string& directory, std::vector<std::string>& out) const = 0;
    // Create or truncate, then write every byte; a failed write or close is a failure.
    virtual bool writeData(const Data& data, const std::string& path) const;
    virtual bool writeString(const std::string& text, const std::string& path) const;
    virtual bool writeMap(const ValueMap& map, const std::string& path) const;

    // Asynchronous forms. The path is resolved on the calling thread; the operation runs on
    // the file service's worker thread, one after another in the order they were started;
    // the callback gets the result on the main thread, from the scheduler's main-thread
    // queue. Without a callback scheduler nothing is started and the result is false.
    // The scheduler is retained; set it, and change it, on the main thread only.
    void setCallbackScheduler(Scheduler* scheduler);
    // Waits until every started operation has ended and queued its callback. The instance
    // does this before it is destroyed.
    void finishAsyncWork() const;

    bool readTextAsync(const std::string& name, std::function<void(std::string)> callback) const;
    bool readBytesAsync(const std::string& name, std::function<void(Data)> callback) const;
    bool mapFromFileAsync(const std::string& name, std::function<void(ValueMap)> callback) const;
    bool listFromFileAsync(const std::string& name, std::function<void(ValueVector)> callback) const;
    bool writeMapToFileAsync(ValueMap map, const std::string& path, std::function<void(bool)> callback) const;
    bool writeListToFileAsync(ValueVector list, const std::string& path,
                              std::function<void(bool)> callback) const;
    bool writeDataAsync(Data data, const std::string& path, std::function<void(bool)> callback) const;
    bool writeStringAsync(std::string text, const std::string& path,
                          std::function<void(bool)> callback) const;
    bool createDirectoryAsync(const std::string& path, std::function<void(bool)> callback) const;
    bool removeDirectoryAsync(const std::string& path, std::function<void(bool)> callback) const;
    bool removeFileAsync(const std::string& path, std::function<void(bool)> callback) const;
    bool renameFileAsync(const std::string& from, const std::string& to,
                         std::function<void(bool)> callback) const;
    bool fileSizeAsync(const std::string& path, std::function<void(std::int64_t)> callback) const;
    bool listFilesAsync(const std::string& directory,
                        std::function<void(std::vector<std::string>)> callback) const;
    bool listFilesRecursivelyAsync(const std::string& directory,
                                   std::function<void(std::vector<std::string>)> callback) const;

protected:
    FileUtils();

    // The platform primitives the common operations are built on.

    // Up to and including the last separator, with forward slashes; empty when unknown.
    virtual std::string executableDirectory() const = 0;
    // Reads a found file whole, as readContents does with `limit`; `fullPath` is not empty.
    virtual ReadOutcome readFileAt(const std::string& fullPath, ResizableBuffer& buffer,
                                   std::uint64_t limit) const = 0;
    // The per-user writable directory, created when missing, or the executable's own
    // directory when the user has none; called under the lock.
    virtual std::string defaultWritableDirectory() const = 0;
    // Creates `path` with its missing parents; false with one log line when something that
    // is no directory stands in the way or the system refuses.
    virtual bool createDirectories(const std::string& path) const = 0;
    // `operation` names the caller in the log line.
    virtual bool writeFile(const char* bytes, std::size_t size, const std::string& path,
                           const char* operation) const = 0;

    // False, with the log line, for a file of `size` bytes above `limit`.
    static bool fitsReadLimit(const std::string& fullPath, std::uint64_t size, std::uint64_t limit);
    // The resolved directory when it exists, else empty: where the listings start.
    std::string existingDirectory(const std::string& directory) const;

    // Serialises every field below; operations that call one another re-enter it.
    mutable std::recursive_mutex _lock;
    ValueMap _nameLookup;
    std::vector<std::string> _resolutionDirectories;
    std::vector<std::string> _searchPaths;
    std::vector<std::string> _requestedSearchPaths;
    std::string _resourceRoot;
    using PathCache = std::unordered_map<std::string, std::string>;
    mutable PathCache _pathCache;
    mutable PathCache _directoryCache;
    std::string _writableDirectory;

private:
    class AsyncWorker;

    using Candidate = std::string (FileUtils::*)(const std::string& name, const std::string& resolution,
                                                 const std::string& searchPath) const;
    // Absolute names stand as given; others take the first candidate over the search paths
    // and, within each, the resolution directories, remembered in `cache` under `name`.
    std::string searchOnce(const std::string& name, const std::string& lookupKey, PathCache& cache,
                           Candidate candidate) const;

    // Every asynchronous form: `work` runs on the worker thread and `callback` gets what it
    // returns on the main thread. False, with a log line naming `operation`, without a
    // callback scheduler.
    template <typename Result, typename Work>
    bool runAsync(const char* operation, std::function<void(Result)> callback, Work work) const;
    void deliverOnMainThread(std::function<void()> delivery) const;

    std::unique_ptr<AsyncWorker> _asyncWorker;
    // Guards the scheduler pointer against a change while the worker hands a result over.
    mutable std::mutex _callbackLock;
    Scheduler* _callbackScheduler = nullptr;
};

namespace detail {
// Implemented once per platform: the file service FileUtils::instance() creates.
FileUtils* createPlatformFileUtils();
}  // namespace detail

}  // namespace engine
