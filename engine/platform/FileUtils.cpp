// The file utilities' instance, search paths, resolution directories, name lookup and the
// search that turns a name into a full path. Reading and writing, directories and the
// asynchronous forms live in FileUtilsReadWrite.cpp, FileUtilsDirectories.cpp and
// FileUtilsAsync.cpp.
#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtilsAsyncWorker.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {

// The instance lives until destroyInstance(); creation is serialised so that two threads
// asking first never build two services.
std::mutex instanceLock;
// Guarded by instanceLock. Null until an init() succeeds and again after destroyInstance().
FileUtils* currentInstance = nullptr;

constexpr std::size_t kCacheBuckets = 8;

// An empty path stays empty, so the empty resolution entry adds nothing to a joined path. "hd"
// gives "hd/", and "hd/" is unchanged.
std::string withFinalSlash(std::string path) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

// Swapping with a fresh map also gives up the buckets a large cache has grown, which clear() may
// keep.
void emptyCache(std::unordered_map<std::string, std::string>& cache) {
    std::unordered_map<std::string, std::string> fresh;
    fresh.rehash(kCacheBuckets);
    cache.swap(fresh);
}

}  // namespace

FileUtils* FileUtils::instance() {
    const std::lock_guard<std::mutex> guard(instanceLock);
    if (currentInstance == nullptr) {
        // Owned here until init() succeeds, so a service that fails is deleted and never
        // published.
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
        // The lock covers only the exchange. It is not recursive, so a queued operation calling
        // instance() would block on it while this thread waited for that operation.
        const std::lock_guard<std::mutex> guard(instanceLock);
        doomed = std::exchange(currentInstance, nullptr);
    }
    if (doomed != nullptr) {
        // The operations still queued call the platform's overrides, which must be alive.
        doomed->finishAsyncWork();
        delete doomed;
    }
}

FileUtils::FileUtils() : _asyncWorker(std::make_unique<AsyncWorker>()) {
    _pathCache.rehash(kCacheBuckets);
    _directoryCache.rehash(kCacheBuckets);
}

FileUtils::~FileUtils() {
    // The worker goes while the scheduler is still retained; the release after it gives up this
    // object's hold.
    _asyncWorker.reset();
    if (_callbackScheduler != nullptr) {
        _callbackScheduler->release();
    }
}

// The root is set here and not in the constructor because executableDirectory() is pure virtual
// and needs the platform's object complete. "/opt/game/" gives "/opt/game/Resources/"; an unknown,
// empty directory leaves the relative "Resources/".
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

// With the root "/app/Resources/", the list {"mods", "/data/"}, its second entry absolute, becomes
// "/app/Resources/mods/", "/data/" and then the root itself.
void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    _requestedSearchPaths = paths;
    // Cached paths were found through the old list and could hide a file that the new order finds
    // first.
    clearPathCaches();
    _searchPaths.clear();
    bool rootListed = false;
    for (const std::string& requested : paths) {
        rootListed = rootListed || requested == _resourceRoot;
        std::string path = isAbsolute(requested) ? requested : _resourceRoot + requested;
        _searchPaths.push_back(withFinalSlash(std::move(path)));
    }
    // The root comes last unless the caller placed it, so the requested paths override the files
    // in it. An empty list leaves just the root.
    if (!rootListed) {
        _searchPaths.push_back(_resourceRoot);
    }
}

// Returns a copy made under the lock, in search order and in the completed form, whereas
// requestedSearchPaths() gives the list as the caller passed it.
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
    // An unchanged list keeps the caches. The comparison is with the stored form: {"hd"} is stored
    // as {"hd/", ""}, so passing {"hd"} again rebuilds the list.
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

// At the front the directory is tried before the others within each search path; at the back, only
// after they have all failed.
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
    // The caches are keyed by the name before lookup, so their entries still reflect the old
    // mapping.
    clearPathCaches();
    _nameLookup = lookup;
}

void FileUtils::loadNameLookup(const std::string& file) {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    // The list's own name passes through the lookup in force and the search paths like any other.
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
    // Refers into lookupFile, which has to stay alive while the facts are read.
    const ValueMap& facts = metadata->second.asValueMap();
    const auto version = facts.find("version");
    if (version != facts.end() && version->second.asInt() == 1) {
        setNameLookup(filenames->second.asValueMap());
    }
}

// One step only: if "a" maps to "b" and "b" to "c", "a" gives "b". A name without an entry comes
// back unchanged.
std::string FileUtils::lookupName(const std::string& name) const {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    const auto found = _nameLookup.find(name);
    return found != _nameLookup.end() ? found->second.asString() : name;
}

std::string FileUtils::resolvePath(const std::string& name) const {
    return searchOnce(name, name, _pathCache, &FileUtils::candidatePath);
}

// All resolution directories are tried within one search path before the next, so a plain file in
// an earlier search path wins over an "hd/" one in a later path.
std::string FileUtils::searchOnce(const std::string& name, const std::string& lookupKey, PathCache& cache,
                                  Candidate candidate) const {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    if (name.empty()) {
        return {};
    }
    // Returned without asking whether it exists, which is why fileExists() and directoryExists()
    // test absolute names themselves.
    if (isAbsolute(name)) {
        return name;
    }
    if (const auto cached = cache.find(name); cached != cache.end()) {
        return cached->second;
    }
    const std::string lookedUp = lookupName(lookupKey);
    for (const std::string& searchPath : _searchPaths) {
        for (const std::string& resolution : _resolutionDirectories) {
            // The call through the member pointer is still virtual, so a platform's override of
            // the candidate method is used.
            std::string found = (this->*candidate)(lookedUp, resolution, searchPath);
            if (!found.empty()) {
                // Only hits are remembered. A file that appears after a miss is found by the next
                // call, while a hit stands until the caches are cleared.
                cache.emplace(name, found);
                return found;
            }
        }
    }
    return {};
}

// The resolution directory goes between the name's directory and its file: "ui/a.png" with "hd/"
// under "/app/Resources/" is tried as "/app/Resources/ui/hd/a.png".
std::string FileUtils::candidatePath(const std::string& name, const std::string& resolution,
                                     const std::string& searchPath) const {
    const std::size_t slash = name.rfind('/');
    const std::size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string directoryPart = name.substr(0, fileStart);
    const std::string filePart = name.substr(fileStart);
    return pathWithinDirectory(searchPath + directoryPart + resolution, filePart);
}

// The empty result tells searchOnce() to go on to the next candidate.
std::string FileUtils::pathWithinDirectory(const std::string& directory, const std::string& file) const {
    std::string path = withFinalSlash(directory) + file;
    return fileExistsAt(path) ? path : std::string();
}

// The lookup sees the name with its final slash, so an entry for a directory matches only if its
// key ends in "/". The cache keeps the name as given.
std::string FileUtils::resolveDirectory(const std::string& name) const {
    return searchOnce(name, withFinalSlash(name), _directoryCache, &FileUtils::candidateDirectory);
}

// Unlike for files, the resolution directory comes before the whole name: "ui/" with "hd/" gives
// "hd/ui/" under the search path.
std::string FileUtils::candidateDirectory(const std::string& name, const std::string& resolution,
                                          const std::string& searchPath) const {
    std::string path = searchPath + resolution + name;
    return directoryExistsAt(path) ? path : std::string();
}

// Joins text without touching the disk: "b.png" relative to "ui/a.plist" gives "ui/b.png", after
// "b.png" has gone through the lookup.
std::string FileUtils::pathRelativeTo(const std::string& name, const std::string& relativeFile) const {
    const std::size_t slash = relativeFile.rfind('/');
    const std::string base = slash == std::string::npos ? std::string() : relativeFile.substr(0, slash + 1);
    return base + lookupName(name);
}

// A relative name may be answered from the cache, so it can still count as existing after its file
// is removed.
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
    // Only A to Z change, whatever the C locale, so the bytes of multi-byte UTF-8 characters pass
    // through intact; ".PNG" gives ".png".
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension;
}

}  // namespace engine
