#include "engine/platform/linux/FileUtilsLinux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/platform/Log.h"

namespace engine {

namespace {

constexpr std::uint64_t kReadLimit = std::uint64_t{4} * 1024 * 1024 * 1024;

std::string errorText(int error) { return std::generic_category().message(error); }

// The executable's full path; empty when /proc is not mounted.
std::string executablePath() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            return {};
        }
        // A result that fills the buffer may have been cut: try again with more room.
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Up to and including the last "/", computed once for the process.
const std::string& executableDirectory() {
    static const std::string directory = [] {
        const std::string path = executablePath();
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }();
    return directory;
}

// $XDG_DATA_HOME when it is set to an absolute path (relative values are invalid by the
// XDG rules), otherwise $HOME/.local/share; empty when neither is known.
std::string userDataDirectory() {
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome != nullptr && dataHome[0] == '/') {
        return dataHome;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share";
    }
    return {};
}

// The file name without its extension; a dot in a directory name is not an extension and a
// leading dot alone does not make the name empty.
std::string executableStem(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return name;
}

bool statOf(const std::string& path, struct stat& info) { return ::stat(path.c_str(), &info) == 0; }

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads until `size` bytes are in or the file stops giving any; returns the count read
// and leaves errno set when a read failed.
std::size_t readFully(int fd, char* target, std::size_t size, int& error) {
    std::size_t done = 0;
    error = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, target + done, size - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            break;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace

namespace detail {
FileUtils* createPlatformFileUtils() { return new FileUtilsLinux(); }
}  // namespace detail

bool FileUtilsLinux::init() {
    {
        const std::lock_guard<std::recursive_mutex> guard(lock_);
        resourceRoot_ = executableDirectory() + "Resources/";
    }
    return FileUtils::init();
}

bool FileUtilsLinux::isAbsolute(const std::string& path) const {
    return !path.empty() && path.front() == '/';
}

bool FileUtilsLinux::fileExistsAt(const std::string& path) const {
    const std::lock_guard<std::recursive_mutex> guard(lock_);
    if (path.empty()) {
        return false;
    }
    const std::string fullPath = isAbsolute(path) ? path : resourceRoot_ + path;
    struct stat info {};
    return statOf(fullPath, info) && !S_ISDIR(info.st_mode);
}

bool FileUtilsLinux::directoryExistsAt(const std::string& path) const {
    struct stat info {};
    return !path.empty() && statOf(path, info) && S_ISDIR(info.st_mode);
}

ReadStatus FileUtilsLinux::readContents(const std::string& name, ResizableBuffer& buffer) const {
    if (name.empty()) {
        writeLog("FileUtils::readContents: the file name is empty");
        return ReadStatus::notExists;
    }
    const std::string fullPath = resolvePath(name);
    if (fullPath.empty()) {
        writeLog("FileUtils::readContents: '%s' is not in any search path", name.c_str());
        return ReadStatus::openFailed;
    }
    // Non-blocking so that opening a FIFO cannot hang; regular files are unaffected.
    const FileDescriptor file(::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        writeLog("FileUtils::readContents: cannot open '%s': %s", fullPath.c_str(), errorText(errno).c_str());
        return ReadStatus::openFailed;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        writeLog("FileUtils::readContents: cannot ask the size of '%s': %s", fullPath.c_str(),
                 errorText(errno).c_str());
        return ReadStatus::openFailed;
    }
    if (S_ISDIR(info.st_mode)) {
        writeLog("FileUtils::readContents: cannot open '%s': it is a directory", fullPath.c_str());
        return ReadStatus::openFailed;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size >= kReadLimit) {
        writeLog("FileUtils::readContents: '%s' holds %llu bytes, 4 GiB or more", fullPath.c_str(),
                 static_cast<unsigned long long>(size));
        return ReadStatus::tooLarge;
    }
    if (size == 0) {
        return ReadStatus::success;
    }
    buffer.resize(static_cast<std::size_t>(size));
    int error = 0;
    const std::size_t done =
        readFully(file.get(), static_cast<char*>(buffer.buffer()), static_cast<std::size_t>(size), error);
    if (done < size) {
        buffer.resize(done);
        writeLog("FileUtils::readContents: read %zu of %llu bytes of '%s': %s", done,
                 static_cast<unsigned long long>(size), fullPath.c_str(),
                 error != 0 ? errorText(error).c_str() : "the file ended early");
        return ReadStatus::readFailed;
    }
    return ReadStatus::success;
}

std::string FileUtilsLinux::writableDirectory() const {
    const std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!writableDirectory_.empty()) {
        return writableDirectory_;
    }
    const std::string exePath = executablePath();
    const std::string dataHome = userDataDirectory();
    if (exePath.empty() || dataHome.empty()) {
        return executableDirectory();
    }
    const std::string directory = dataHome + "/" + executableStem(exePath) + "/";
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        writeLog("FileUtils::writableDirectory: cannot create '%s': %s", directory.c_str(),
                 error.message().c_str());
    }
    return directory;
}

}  // namespace engine
