// The file utilities' directory management: the writable directory, creating directories
// and renaming within one.
#include <mutex>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace engine {

// While no directory is set the default is asked for on each call and not stored.
std::string FileUtils::writableDirectory() const {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    if (!_writableDirectory.empty()) {
        return _writableDirectory;
    }
    return defaultWritableDirectory();
}

// An empty path brings back the default, because writableDirectory takes empty to mean unset.
void FileUtils::setWritableDirectory(const std::string& path) {
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    _writableDirectory = path;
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
    // Success from createDirectories is not the last word: the path itself is looked at again
    // before true is returned.
    if (!directoryExistsAt(path)) {
        writeLog("FileUtils::createDirectory: '%s' exists and is not a directory", path.c_str());
        return false;
    }
    return true;
}

// Gives the resolved path only if a directory is there now, otherwise an empty string.
std::string FileUtils::existingDirectory(const std::string& directory) const {
    const std::string resolved = resolveDirectory(directory);
    return !resolved.empty() && directoryExistsAt(resolved) ? resolved : std::string();
}

bool FileUtils::renameFile(const std::string& directory, const std::string& oldName,
                           const std::string& newName) const {
    // The parts are joined as they are, so directory must end in a separator: "save/" and "a.txt"
    // give "save/a.txt", but "save" gives "savea.txt".
    return renameFile(directory + oldName, directory + newName);
}

}  // namespace engine
