/*
 * Implements file access with POSIX calls: finding the executable, reading, writing, listing,
 * creating and removing. A read opens the file first and takes type and size from the open
 * descriptor, so both belong to the file being read. A regular file goes straight into a buffer of
 * its known size, while a pipe or device goes through readStream. When opening, reading, writing
 * or removing fails, the cause is logged and the caller gets a status or false. Removal walks the
 * tree through open descriptors, and listings build full paths from a base without its final
 * slash.
 */
#include "engine/platform/linux/FileUtilsLinux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/platform/Log.h"

namespace engine {

namespace {

// Takes the number as an argument because some callers must save errno before a later call
// overwrites it.
std::string errorText(int error) { return std::generic_category().message(error); }

// The executable's full path; empty when /proc is not mounted.
std::string executablePath() {
    std::string path(256, '\0');
    for (;;) {
        // readlink adds no terminator and cuts a long target silently, so a path of 256 bytes
        // fills the first buffer and is read again with 512.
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

// The file name without its extension; a dot in a directory name is not an extension and a
// leading dot alone does not make the name empty.
std::string executableStem(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // "game.x86" has its dot at 4 and becomes "game"; ".game" has it at 0 and stays whole.
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return name;
}

// ENOTDIR counts as not found because it means that a parent in the path is no directory, so
// nothing can exist below it.
OpenFailure openFailureOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return OpenFailure::notFound;
        case EISDIR:
            return OpenFailure::directory;
        case EACCES:
        case EPERM:
            return OpenFailure::accessDenied;
        default:
            return OpenFailure::other;
    }
}

// Follows symbolic links, so a link is judged by its target and a dangling one fails. On false,
// errno still holds the cause, which fileSize relies on.
bool statOf(const std::string& path, struct stat& info) { return ::stat(path.c_str(), &info) == 0; }

// Owns the descriptor and closes it on each way out of readFileAt. Copying is deleted because two
// owners would close the same number twice. A negative value from a failed open is held but not
// closed.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : _fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    int get() const { return _fd; }

private:
    int _fd;
};

// Reads until `size` bytes are in or the file stops giving any; returns the count read
// and sets `error` when a read failed.
std::size_t readFully(int fd, char* target, std::size_t size, int& error) {
    std::size_t done = 0;
    error = 0;
    // One read may give less than was asked, as pipes often do, and a signal may interrupt it;
    // neither ends the loop. A count below `size` with `error` 0 therefore means that the file has
    // ended.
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

// Reads a pipe, FIFO or device, whose size is unknown until it ends, in chunks that are
// copied into `buffer` once it has ended: growing the buffer itself would copy and clear it
// again and again, which made an endless device cost seconds before the limit refused it.
// Stops with tooLarge once one byte more than `limit` has come.
ReadStatus readStream(int fd, ResizableBuffer& buffer, const std::string& fullPath, std::uint64_t limit) {
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    // The extra byte tells a stream of exactly `limit` bytes from a longer one: with a limit of
    // 10, only the arrival of an 11th byte makes it too large.
    const std::uint64_t mostRead = limit + 1;
    // Opened without blocking so a FIFO without a writer cannot hang the open; from here on
    // a read waits for the writer, and one that never came reads as the end at once.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::vector<std::unique_ptr<char[]>> chunks;
    // Starts as full so that the first pass allocates a chunk. A stream of exactly 1 MiB fills
    // that one, gets a second, reads 0 bytes into it and ends there.
    std::size_t inLastChunk = kChunk;
    std::uint64_t done = 0;
    int error = 0;
    for (;;) {
        if (inLastChunk == kChunk) {
            chunks.push_back(std::make_unique_for_overwrite<char[]>(kChunk));
            inLastChunk = 0;
        }
        // Bounded by the room left in the chunk and by the bytes still allowed, so `done` cannot
        // pass `mostRead` and the subtraction cannot wrap.
        const auto wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk - inLastChunk, mostRead - done));
        const std::size_t got = readFully(fd, chunks.back().get() + inLastChunk, wanted, error);
        inLastChunk += got;
        done += got;
        if (done == mostRead) {
            // Its size is unknown: the log says only what the read saw.
            writeLog("FileUtils::readContents: '%s' gives more than the %llu bytes this read takes",
                     fullPath.c_str(), static_cast<unsigned long long>(limit));
            buffer.resize(0);
            return ReadStatus::tooLarge;
        }
        if (error != 0 || got < wanted) {
            break;
        }
    }
    buffer.resize(static_cast<std::size_t>(done));
    auto* target = static_cast<char*>(buffer.buffer());
    for (std::size_t index = 0; index < chunks.size(); ++index) {
        // Chunks before the last are full, which makes index * kChunk the right offset: 2.5 MiB
        // arrive as two full chunks and one of 512 KiB.
        const std::size_t size = index + 1 < chunks.size() ? kChunk : inLastChunk;
        std::memcpy(target + index * kChunk, chunks[index].get(), size);
    }
    // The bytes that came before the failure stay in the buffer, as they do in readFileAt after a
    // short read.
    if (error != 0) {
        writeLog("FileUtils::readContents: read %llu bytes of '%s', then: %s",
                 static_cast<unsigned long long>(done), fullPath.c_str(), errorText(error).c_str());
        return ReadStatus::readFailed;
    }
    return ReadStatus::success;
}

// Writes until every byte is out; false with `error` set when a write failed.
bool writeFully(int fd, const char* bytes, std::size_t size, std::size_t& done, int& error) {
    // `done` is kept up to date on failure too, so that writeFile can log how far the write got.
    done = 0;
    error = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// A link to a directory counts as a directory here, which is why listFilesRecursively also asks
// isSymbolicLink.
bool isDirectoryPath(const std::string& path) {
    struct stat info {};
    return statOf(path, info) && S_ISDIR(info.st_mode);
}

// lstat looks at the link itself, where stat would report its target.
bool isSymbolicLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Leaves "/" alone, since dropping its only character would give an empty path.
std::string withoutFinalSlash(std::string path) {
    if (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Removal and the recursive listing must skip both names: "." leads back into the same directory
// and ".." up to its parent.
bool isDotEntry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Empties the directory open as `directoryFd` (taken over and closed). Every step works
// relative to an open descriptor and never follows a link: a link inside the tree is
// removed as a link, and a directory swapped for a link while we work makes the removal
// fail; no link's target is touched. After the first failure nothing more is deleted.
bool removeContents(int directoryFd, const std::string& shownPath) {
    // On success the stream owns the descriptor and closedir closes it; on failure it is still
    // ours, hence the explicit close.
    DIR* directory = ::fdopendir(directoryFd);
    if (directory == nullptr) {
        writeLog("FileUtils::removeDirectory: cannot list '%s': %s", shownPath.c_str(),
                 errorText(errno).c_str());
        ::close(directoryFd);
        return false;
    }
    const int fd = ::dirfd(directory);
    bool ok = true;
    while (const dirent* entry = ::readdir(directory)) {
        // After a failure the remaining entries are only read past, so control still reaches
        // closedir.
        if (!ok || isDotEntry(entry->d_name)) {
            continue;
        }
        // Serves the log and the level below; the system calls take the descriptor and the bare
        // name instead. `shownPath` must end with a slash for the two to join.
        const std::string entryPath = shownPath + entry->d_name;
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            writeLog("FileUtils::removeDirectory: cannot inspect '%s': %s", entryPath.c_str(),
                     errorText(errno).c_str());
            ok = false;
        } else if (S_ISDIR(info.st_mode)) {
            const int child = ::openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // removeContents closes `child` itself. Each level of nesting keeps its own descriptor
            // open until its subtree is done.
            ok = child >= 0 && removeContents(child, entryPath + "/");
            // When the child was opened but could not be emptied, the deeper call has already
            // logged the cause, so neither branch adds a line.
            if (child < 0) {
                writeLog("FileUtils::removeDirectory: cannot open '%s': %s", entryPath.c_str(),
                         errorText(errno).c_str());
            } else if (ok && ::unlinkat(fd, entry->d_name, AT_REMOVEDIR) != 0) {
                writeLog("FileUtils::removeDirectory: cannot remove '%s': %s", entryPath.c_str(),
                         errorText(errno).c_str());
                ok = false;
            }
        } else if (::unlinkat(fd, entry->d_name, 0) != 0) {
            writeLog("FileUtils::removeDirectory: cannot remove '%s': %s", entryPath.c_str(),
                     errorText(errno).c_str());
            ok = false;
        }
    }
    ::closedir(directory);
    return ok;
}

}  // namespace

namespace detail {

FileUtils* createPlatformFileUtils() { return new FileUtilsLinux(); }

// Only builds the path and creates nothing. "/opt/app/game.x86" with the home "/home/u" and no XDG
// value gives "/home/u/.local/share/game/"; the result is empty when neither value is an absolute
// path.
std::string userWritableDirectory(const std::string& executablePath, const char* xdgDataHome,
                                  const char* home) {
    // Relative values are invalid by the XDG rules and are passed over.
    std::string dataHome;
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
        dataHome = xdgDataHome;
    } else if (home != nullptr && home[0] == '/') {
        dataHome = std::string(home) + "/.local/share";
    } else {
        return {};
    }
    if (dataHome.back() != '/') {
        dataHome += '/';
    }
    return dataHome + executableStem(executablePath) + "/";
}

}  // namespace detail

std::string FileUtilsLinux::executableDirectory() const {
    // Worked out once, on the first call, with the thread-safe initialisation of a local static.
    // The slash is kept, so "/opt/app/game" gives "/opt/app/"; an unknown path gives an empty
    // string.
    static const std::string directory = [] {
        const std::string path = executablePath();
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }();
    return directory;
}

bool FileUtilsLinux::isAbsolute(const std::string& path) const {
    return !path.empty() && path.front() == '/';
}

bool FileUtilsLinux::fileExistsAt(const std::string& path) const {
    // Held while _resourceRoot is read. Being recursive, the mutex also admits a thread that
    // already holds it.
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    if (path.empty()) {
        return false;
    }
    // A relative path is looked up under the resource root, while directoryExistsAt passes its
    // path on as given.
    const std::string fullPath = isAbsolute(path) ? path : _resourceRoot + path;
    struct stat info {};
    // Whatever exists and is no directory counts, including the FIFOs and devices that readFileAt
    // can stream.
    return statOf(fullPath, info) && !S_ISDIR(info.st_mode);
}

bool FileUtilsLinux::directoryExistsAt(const std::string& path) const {
    struct stat info {};
    return !path.empty() && statOf(path, info) && S_ISDIR(info.st_mode);
}

ReadOutcome FileUtilsLinux::readFileAt(const std::string& fullPath, ResizableBuffer& buffer,
                                       std::uint64_t limit) const {
    // Non-blocking so that opening a FIFO cannot hang; regular files are unaffected.
    const FileDescriptor file(::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        // Saved because writeLog may change errno before openFailureOf needs it.
        const int error = errno;
        writeLog("FileUtils::readContents: cannot open '%s': %s", fullPath.c_str(), errorText(error).c_str());
        return {ReadStatus::openFailed, openFailureOf(error)};
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        writeLog("FileUtils::readContents: cannot ask the size of '%s': %s", fullPath.c_str(),
                 errorText(errno).c_str());
        return {ReadStatus::openFailed, OpenFailure::other};
    }
    // Opening a directory for reading succeeds, so it has to be caught here; only the later read
    // would fail.
    if (S_ISDIR(info.st_mode)) {
        writeLog("FileUtils::readContents: cannot open '%s': it is a directory", fullPath.c_str());
        return {ReadStatus::openFailed, OpenFailure::directory};
    }
    if (!S_ISREG(info.st_mode)) {
        return {readStream(file.get(), buffer, fullPath, limit)};
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // Checked before the buffer is resized, so that a refused file costs no memory.
    if (!fitsReadLimit(fullPath, size, limit)) {
        return {ReadStatus::tooLarge};
    }
    if (size == 0) {
        return {ReadStatus::success};
    }
    buffer.resize(static_cast<std::size_t>(size));
    int error = 0;
    const std::size_t done =
        readFully(file.get(), static_cast<char*>(buffer.buffer()), static_cast<std::size_t>(size), error);
    // The file may have shrunk since fstat, in which case `error` is 0. The buffer is cut to what
    // arrived, so no filler bytes pass as content. Bytes appended after fstat are not read.
    if (done < size) {
        buffer.resize(done);
        writeLog("FileUtils::readContents: read %zu of %llu bytes of '%s': %s", done,
                 static_cast<unsigned long long>(size), fullPath.c_str(),
                 error != 0 ? errorText(error).c_str() : "the file ended early");
        return {ReadStatus::readFailed};
    }
    return {ReadStatus::success};
}

std::string FileUtilsLinux::defaultWritableDirectory() const {
    const std::string exePath = executablePath();
    std::string directory = exePath.empty() ? std::string()
                                            : detail::userWritableDirectory(
                                                  exePath, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    // Falls back to the program's own directory, which is empty as well if the executable's path
    // could not be read.
    if (directory.empty()) {
        return executableDirectory();
    }
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // A failure is only logged: the path is returned all the same, and a later writeFile there
    // reports its own error.
    if (error) {
        writeLog("FileUtils::writableDirectory: cannot create '%s': %s", directory.c_str(),
                 error.message().c_str());
    }
    return directory;
}

bool FileUtilsLinux::createDirectories(const std::string& path) const {
    struct stat info {};
    if (statOf(path, info)) {
        if (S_ISDIR(info.st_mode)) {
            return true;
        }
        writeLog("FileUtils::createDirectory: '%s' exists and is not a directory", path.c_str());
        return false;
    }
    // The search starts at 1 to pass over the root slash. "/a/b" is tried as "/a/" and then
    // "/a/b"; "/a/b/" ends with its second prefix, because that slash is the last character.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string prefix = end == std::string::npos ? path : path.substr(0, end + 1);
        // EEXIST is accepted because another process may create the directory between the test and
        // mkdir. The process's umask narrows the mode.
        if (!isDirectoryPath(prefix) && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            writeLog("FileUtils::createDirectory: cannot create '%s': %s", prefix.c_str(),
                     errorText(errno).c_str());
            return false;
        }
        if (end == std::string::npos || end + 1 == path.size()) {
            return true;
        }
    }
}

bool FileUtilsLinux::removeDirectory(const std::string& path) const {
    const std::string directory = path.empty() || path.back() == '/' ? path : path + "/";
    // Opened without its final slash: with one, the system would follow a link at the
    // top of the tree.
    const std::string top = withoutFinalSlash(directory);
    // A failed open is not final. rmdir below can still remove an empty directory that may not be
    // read; for a missing path or a link it fails and logs why.
    const int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && !removeContents(fd, directory)) {
        return false;
    }
    if (::rmdir(top.c_str()) != 0) {
        writeLog("FileUtils::removeDirectory: cannot remove '%s': %s", directory.c_str(),
                 errorText(errno).c_str());
        return false;
    }
    return true;
}

bool FileUtilsLinux::removeFile(const std::string& path) const {
    // unlink removes a link itself, not its target, and refuses directories.
    if (::unlink(path.c_str()) != 0) {
        writeLog("FileUtils::removeFile: cannot remove '%s': %s", path.c_str(), errorText(errno).c_str());
        return false;
    }
    return true;
}

// Works within one file system only; across two, rename fails and the source stays where it was.
bool FileUtilsLinux::renameFile(const std::string& from, const std::string& to) const {
    // rename() replaces an existing target atomically.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        writeLog("FileUtils::renameFile: cannot move '%s' to '%s': %s", from.c_str(), to.c_str(),
                 errorText(errno).c_str());
        return false;
    }
    return true;
}

// The result is 0 both for an empty file and after a failure; only the log tells them apart.
std::int64_t FileUtilsLinux::fileSize(const std::string& path) const {
    struct stat info {};
    if (!statOf(path, info)) {
        writeLog("FileUtils::fileSize: cannot ask the size of '%s': %s", path.c_str(),
                 errorText(errno).c_str());
        return 0;
    }
    return static_cast<std::int64_t>(info.st_size);
}

namespace {

// Nothing closes `handle` automatically: a caller that gets one that is not null must call
// closedir.
struct Listing {
    std::string base;  // the directory without its final slash ("" for "/")
    DIR* handle = nullptr;
};

// Unlike withoutFinalSlash this turns "/" into "", so that base, slash and name give "/etc" and
// not "//etc".
std::string listingBase(const std::string& directory) {
    return !directory.empty() && directory.back() == '/' ? directory.substr(0, directory.size() - 1)
                                                         : directory;
}

// Opens an existing directory for listing; a null handle when `resolved` is empty.
Listing openListing(const std::string& resolved, const char* operation) {
    if (resolved.empty()) {
        return {};
    }
    Listing listing{listingBase(resolved), ::opendir(resolved.c_str())};
    if (listing.handle == nullptr) {
        writeLog("%s: cannot list '%s': %s", operation, resolved.c_str(), errorText(errno).c_str());
    }
    return listing;
}

}  // namespace

std::vector<std::string> FileUtilsLinux::listFiles(const std::string& directory) const {
    std::vector<std::string> entries;
    const Listing listing = openListing(existingDirectory(directory), "FileUtils::listFiles");
    if (listing.handle == nullptr) {
        return entries;
    }
    while (const dirent* entry = ::readdir(listing.handle)) {
        std::string entryPath = listing.base + "/" + entry->d_name;
        // The dot entries stay in this listing and are marked as directories: "/data/" yields
        // "/data/./" and "/data/../" beside the rest. The order is readdir's, not sorted.
        if (isDotEntry(entry->d_name) || isDirectoryPath(entryPath)) {
            entryPath += '/';
        }
        entries.push_back(std::move(entryPath));
    }
    ::closedir(listing.handle);
    return entries;
}

// Appends to `out` without clearing it, which lets the recursion collect into one list. A
// directory comes before its contents.
void FileUtilsLinux::listFilesRecursively(const std::string& directory, std::vector<std::string>& out) const {
    const Listing listing = openListing(existingDirectory(directory), "FileUtils::listFilesRecursively");
    if (listing.handle == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(listing.handle)) {
        if (isDotEntry(entry->d_name)) {
            continue;
        }
        std::string entryPath = listing.base + "/" + entry->d_name;
        if (!isDirectoryPath(entryPath)) {
            out.push_back(std::move(entryPath));
            continue;
        }
        // Asked before the slash is added, since lstat follows a link whose path ends in one.
        const bool linked = isSymbolicLink(entryPath);
        entryPath += '/';
        out.push_back(entryPath);
        // A linked directory is listed but not entered; a link to one of its own parents would
        // lead the recursion in circles.
        if (!linked) {
            listFilesRecursively(entryPath, out);
        }
    }
    ::closedir(listing.handle);
}

bool FileUtilsLinux::writeFile(const char* bytes, std::size_t size, const std::string& path,
                               const char* operation) const {
    // O_TRUNC empties an existing file at once, so a write that fails later leaves it incomplete.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        writeLog("%s: cannot open '%s' for writing: %s", operation, path.c_str(), errorText(errno).c_str());
        return false;
    }
    std::size_t done = 0;
    int error = 0;
    const bool written = writeFully(fd, bytes, size, done, error);
    // Closed by hand because FileDescriptor drops the result of close, and some file systems
    // report a failed write only there. errno is copied at once, before logging can change it, and
    // matters only when `closeResult` is not 0.
    const int closeResult = ::close(fd);
    const int closeError = errno;
    if (!written) {
        writeLog("%s: wrote %zu of %zu bytes to '%s': %s", operation, done, size, path.c_str(),
                 errorText(error).c_str());
        return false;
    }
    if (closeResult != 0) {
        writeLog("%s: cannot finish writing '%s': %s", operation, path.c_str(),
                 errorText(closeError).c_str());
        return false;
    }
    return true;
}

}  // namespace engine
