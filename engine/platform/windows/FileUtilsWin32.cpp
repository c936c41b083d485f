/*
 * Implements the engine's file operations on Win32. Paths arrive as UTF-8 with either slash,
 * become UTF-16 with backslashes just before a system call, and go back out as UTF-8 with forward
 * slashes. Failures are mostly logged here and returned as a plain result, with no exception
 * thrown for them by this code. Two small owner classes close search and file handles on every way
 * out. Listing and tree removal both walk directories entry by entry, and neither follows links
 * found inside the tree.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first: the shell headers need its types.
#include <knownfolders.h>
#include <shlobj.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <system_error>

#include "engine/platform/Log.h"
#include "engine/platform/windows/FileUtilsWin32.h"

namespace engine {

namespace {

// system_category reads the number as a Win32 error code; errno values need generic_category, as
// in fileSize.
std::string errorText(DWORD error) { return std::system_category().message(static_cast<int>(error)); }

std::string lastErrorText() { return errorText(GetLastError()); }

std::wstring toWide(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // The explicit length means no terminator is counted. A failed conversion gives an empty
    // string, since a negative length is raised to 0.
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

// False for text that is not valid UTF-16 (NTFS names may hold lone surrogates).
bool toUtf8(const std::wstring& wide, std::string& utf8) {
    // Cleared first, so a caller that ignores the result, as utf8Path does, gets an empty string
    // and not old text.
    utf8.clear();
    if (wide.empty()) {
        return true;
    }
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(),
                                           static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return false;
    }
    utf8.resize(static_cast<std::size_t>(length));
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(wide.size()),
                        utf8.data(), length, nullptr, nullptr);
    return true;
}

std::string forwardSlashes(std::string path) {
    // Replacing bytes is fine in UTF-8, because a backslash byte never occurs inside a multi-byte
    // character.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The path as the system calls take it: UTF-16 with backslashes.
std::wstring systemPath(const std::string& path) {
    std::wstring wide = toWide(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

std::string utf8Path(const std::wstring& wide) {
    std::string utf8;
    toUtf8(wide, utf8);
    return forwardSlashes(std::move(utf8));
}

// The module's full path. The buffer grows until the path fits, so a long installation
// path is never cut into a wrong directory.
std::wstring modulePath() {
    std::wstring path(512, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        // A path that does not fit is cut and the buffer size itself is returned, so only a
        // smaller length proves a complete path. With 600 characters, the first pass returns 512,
        // the buffer doubles to 1024, and the second pass returns 600.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

DWORD attributesOf(const std::string& path) { return GetFileAttributesW(systemPath(path).c_str()); }

bool isDirectoryAttribute(DWORD attributes) {
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so a missing path
    // would pass for a directory without the first test. isLinkAttribute needs the same guard.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opening a directory as a file is refused as access denied: only its attributes tell.
OpenFailure openFailureOf(DWORD error, const std::string& path) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return OpenFailure::notFound;
        case ERROR_ACCESS_DENIED:
            return isDirectoryAttribute(attributesOf(path)) ? OpenFailure::directory
                                                            : OpenFailure::accessDenied;
        default:
            return OpenFailure::other;
    }
}

bool isLinkAttribute(DWORD attributes) {
    // Junctions and symbolic links both carry the reparse-point bit. The kind of reparse point is
    // not examined, so any other kind is treated as a link too.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool isDotEntry(const wchar_t* name) { return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0; }

std::string withoutFinalSeparator(std::string path) {
    // Removes one separator at most and keeps a lone "/": "save/" becomes "save".
    if (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) {
        path.pop_back();
    }
    return path;
}

// Owns a directory search. The constructor already fetches the first entry into `data`, so callers
// check valid(), handle that entry, and only then call next(); this is why the loops below are
// do-while.
class FindHandle {
public:
    FindHandle(const std::wstring& pattern, WIN32_FIND_DATAW& data)
        : _handle(
              FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0)) {}
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    ~FindHandle() {
        if (valid()) {
            FindClose(_handle);
        }
    }
    bool valid() const { return _handle != INVALID_HANDLE_VALUE; }
    bool next(WIN32_FIND_DATAW& data) const { return FindNextFileW(_handle, &data) != FALSE; }

private:
    HANDLE _handle;
};

// Takes over a handle from CreateFileW and closes it once. Copying is deleted because two owners
// would close the same handle twice.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : _handle(handle) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (valid()) {
            CloseHandle(_handle);
        }
    }
    bool valid() const { return _handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return _handle; }
    // Closes now so that a failed close can be reported.
    bool close() {
        const bool closed = CloseHandle(_handle) != FALSE;
        // Marked invalid even when closing failed, so the destructor does not close it a second
        // time.
        _handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE _handle;
};

// Removes `directory` (ending in a backslash) and everything below it. A junction or a
// symbolic link inside the tree is removed as a link and never entered. After the first
// failure nothing more is deleted, but the enumeration runs to its end.
bool removeTree(const std::wstring& directory) {
    WIN32_FIND_DATAW data{};
    const FindHandle find(directory + L"*.*", data);
    if (!find.valid()) {
        // With no listing there is nothing to empty. Removing the directory directly either works
        // or yields the error to report, for instance when it does not exist.
        if (RemoveDirectoryW(directory.c_str()) == FALSE) {
            writeLog("FileUtils::removeDirectory: cannot remove '%s': %s", utf8Path(directory).c_str(),
                     lastErrorText().c_str());
            return false;
        }
        return true;
    }
    bool ok = true;
    do {
        // In a do-while, `continue` jumps to the condition, so find.next still advances. Skipping
        // "." and ".." is vital: following ".." would delete the parent's contents.
        if (!ok || isDotEntry(data.cFileName)) {
            continue;
        }
        const std::wstring entry = directory + data.cFileName;
        const DWORD attributes = data.dwFileAttributes;
        if (isLinkAttribute(attributes)) {
            // A link to a directory is itself removed as a directory and a link to a file as a
            // file; in both cases the target stays.
            ok = isDirectoryAttribute(attributes) ? RemoveDirectoryW(entry.c_str()) != FALSE
                                                  : DeleteFileW(entry.c_str()) != FALSE;
        } else if (isDirectoryAttribute(attributes)) {
            // The inner call has already logged its own failure, so `continue` skips the message
            // below and the parents do not repeat it.
            ok = removeTree(entry + L"\\");
            continue;
        } else {
            // DeleteFileW refuses read-only files, so the attributes are reset first.
            SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
            ok = DeleteFileW(entry.c_str()) != FALSE;
        }
        if (!ok) {
            writeLog("FileUtils::removeDirectory: cannot remove '%s': %s", utf8Path(entry).c_str(),
                     lastErrorText().c_str());
        }
    } while (find.next(data));
    // A failure below means this directory is not empty, so it is kept and the failure passes up
    // to the caller.
    if (!ok) {
        return false;
    }
    if (RemoveDirectoryW(directory.c_str()) == FALSE) {
        writeLog("FileUtils::removeDirectory: cannot remove '%s': %s", utf8Path(directory).c_str(),
                 lastErrorText().c_str());
        return false;
    }
    return true;
}

// Calls `visit(entryPath, attributes)` for every entry of the resolved directory whose
// name can be written in UTF-8; others are skipped and logged.
template <typename Visit>
void forEachEntry(const std::string& resolved, const char* operation, Visit visit) {
    // Trimming the separator lets the code add exactly one itself. From "C:/save/", a file gives
    // "C:/save/a.txt" and a subdirectory gives "C:/save/old/"; the final slash is how callers tell
    // directories apart.
    const std::string base = withoutFinalSeparator(resolved);
    WIN32_FIND_DATAW data{};
    const FindHandle find(systemPath(base) + L"\\*.*", data);
    if (!find.valid()) {
        writeLog("%s: cannot list '%s': %s", operation, resolved.c_str(), lastErrorText().c_str());
        return;
    }
    do {
        std::string name;
        if (!toUtf8(data.cFileName, name)) {
            writeLog("%s: skipped an entry of '%s' whose name is not valid UTF-16", operation,
                     resolved.c_str());
            continue;
        }
        std::string entryPath = base + "/" + name;
        if (isDirectoryAttribute(data.dwFileAttributes)) {
            entryPath += '/';
        }
        // "." and ".." are passed on as well. The raw name goes along so that a visitor can
        // recognise them with isDotEntry, which one that recurses must do.
        visit(std::move(entryPath), data.cFileName, data.dwFileAttributes);
    } while (find.next(data));
}

}  // namespace

namespace detail {
// The object is created with `new`, so its lifetime is up to the caller.
FileUtils* createPlatformFileUtils() { return new FileUtilsWin32(); }
}  // namespace detail

std::string FileUtilsWin32::executableDirectory() const {
    // Worked out once, on the first call, and kept for the life of the process, even when the
    // module path could not be read and the result is empty. "C:\Games\Demo.exe" gives
    // "C:/Games/", with the final slash kept.
    static const std::string directory = [] {
        const std::wstring path = modulePath();
        const std::size_t slash = path.rfind(L'\\');
        return slash == std::wstring::npos ? std::string() : utf8Path(path.substr(0, slash + 1));
    }();
    return directory;
}

bool FileUtilsWin32::isAbsolute(const std::string& path) const {
    const auto isAsciiLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // At least one character must follow the colon: "C:/a" is absolute, "C:" alone is not.
    if (path.size() > 2 && isAsciiLetter(path[0]) && path[1] == ':') {
        return true;
    }
    // rfind with position 0 is a prefix test. Two leading slashes mark a network path; a single
    // one, as in "/data", does not count as absolute.
    return path.rfind("//", 0) == 0 || path.rfind("\\\\", 0) == 0;
}

bool FileUtilsWin32::fileExistsAt(const std::string& path) const {
    // The lock covers the read of `_resourceRoot`. It is recursive, so a caller on the same thread
    // may already hold it.
    const std::lock_guard<std::recursive_mutex> guard(_lock);
    if (path.empty()) {
        return false;
    }
    // Relative names are joined to the root by plain concatenation, so a non-empty root has to end
    // in a separator.
    const DWORD attributes = attributesOf(isAbsolute(path) ? path : _resourceRoot + path);
    return attributes != INVALID_FILE_ATTRIBUTES && !isDirectoryAttribute(attributes);
}

bool FileUtilsWin32::directoryExistsAt(const std::string& path) const {
    // Unlike fileExistsAt, a relative path is not joined to the resource root; Windows resolves it
    // against the current directory.
    return !path.empty() && isDirectoryAttribute(attributesOf(path));
}

std::string FileUtilsWin32::candidatePath(const std::string& name, const std::string& resolution,
                                          const std::string& searchPath) const {
    // The base class builds the path from forward slashes only, whichever kind the caller used.
    // pathWithinDirectory does the same.
    return FileUtils::candidatePath(forwardSlashes(name), forwardSlashes(resolution),
                                    forwardSlashes(searchPath));
}

std::string FileUtilsWin32::pathWithinDirectory(const std::string& directory, const std::string& file) const {
    return FileUtils::pathWithinDirectory(forwardSlashes(directory), forwardSlashes(file));
}

ReadOutcome FileUtilsWin32::readFileAt(const std::string& fullPath, ResizableBuffer& buffer,
                                       std::uint64_t limit) const {
    // Sharing for writing lets a file be read while another handle writes to it. Its size may
    // therefore change after it was asked, and the short-read check below catches a file that
    // shrank.
    const FileHandle file(CreateFileW(systemPath(fullPath).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        // Saved at once, because logging and the attribute lookup in openFailureOf can replace the
        // thread's last error, and the code is needed for both.
        const DWORD error = GetLastError();
        writeLog("FileUtils::readContents: cannot open '%s': %s", fullPath.c_str(), errorText(error).c_str());
        return {ReadStatus::openFailed, openFailureOf(error, fullPath)};
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.get(), &size) == FALSE) {
        writeLog("FileUtils::readContents: cannot ask the size of '%s': %s", fullPath.c_str(),
                 lastErrorText().c_str());
        return {ReadStatus::openFailed, OpenFailure::other};
    }
    const auto bytes = static_cast<std::uint64_t>(size.QuadPart);
    // The size is checked before the buffer grows, so a file over the limit costs no memory.
    if (!fitsReadLimit(fullPath, bytes, limit)) {
        return {ReadStatus::tooLarge};
    }
    // An empty file is a success and leaves `buffer` exactly as it was passed in.
    if (bytes == 0) {
        return {ReadStatus::success};
    }
    buffer.resize(static_cast<std::size_t>(bytes));
    DWORD done = 0;
    // One call reads the whole file with a 32-bit count, so the limit has to keep sizes below 4
    // GiB.
    const BOOL read = ReadFile(file.get(), buffer.buffer(), static_cast<DWORD>(bytes), &done, nullptr);
    if (read == FALSE || done < bytes) {
        // The cause is taken before the resize, which could change the last error. A read can also
        // succeed yet return too few bytes, and then there is no error code to report.
        const std::string cause = read == FALSE ? lastErrorText() : std::string("the file ended early");
        // Keeps only the bytes that arrived, so after a failed read the buffer holds the partial
        // content and not a padded tail.
        buffer.resize(done);
        writeLog("FileUtils::readContents: read %lu of %llu bytes of '%s': %s",
                 static_cast<unsigned long>(done), static_cast<unsigned long long>(bytes), fullPath.c_str(),
                 cause.c_str());
        return {ReadStatus::readFailed};
    }
    return {ReadStatus::success};
}

// Gives each program a folder named after its executable: "C:\Games\Demo.exe" gets "Demo" inside
// the local application data folder, returned with forward slashes and a final one. If that folder
// cannot be found, the executable's own directory is used.
std::string FileUtilsWin32::defaultWritableDirectory() const {
    const std::wstring exePath = modulePath();
    const std::size_t slash = exePath.rfind(L'\\');
    if (slash == std::wstring::npos) {
        return executableDirectory();
    }
    PWSTR folder = nullptr;
    const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
    std::wstring localAppData = SUCCEEDED(found) && folder != nullptr ? std::wstring(folder) : std::wstring();
    // The string is allocated by the shell and must be freed here, on failure too; a null pointer
    // is accepted. The copy above has to be made first.
    CoTaskMemFree(folder);
    if (localAppData.empty()) {
        return utf8Path(exePath.substr(0, slash + 1));
    }
    // Only the file name loses its extension: a dot in a directory name is no extension.
    std::wstring name = exePath.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    // A dot at index 0 is kept, since cutting there would leave an empty name and point at the
    // shared parent folder.
    if (dot != std::wstring::npos && dot > 0) {
        name.resize(dot);
    }
    const std::wstring directory = localAppData + L"\\" + name;
    const int created = SHCreateDirectoryExW(nullptr, directory.c_str(), nullptr);
    // A directory left from an earlier run is the usual case and counts as success. Other errors
    // are only logged: the path is still returned, and the caller notices when it writes.
    if (created != ERROR_SUCCESS && created != ERROR_ALREADY_EXISTS && created != ERROR_FILE_EXISTS) {
        writeLog("FileUtils::writableDirectory: cannot create '%s': %s", utf8Path(directory).c_str(),
                 errorText(static_cast<DWORD>(created)).c_str());
    }
    return utf8Path(directory + L"\\");
}

bool FileUtilsWin32::createDirectories(const std::string& path) const {
    const DWORD existing = attributesOf(path);
    if (existing != INVALID_FILE_ATTRIBUTES) {
        if (isDirectoryAttribute(existing)) {
            return true;
        }
        writeLog("FileUtils::createDirectory: '%s' exists and is not a directory", path.c_str());
        return false;
    }
    // Creates the parents from the top down, one prefix at a time. "C:/a/b" tries "C:/", "C:/a/"
    // and then "C:/a/b". Levels made before a failure are not removed again.
    std::size_t end = path.find_first_of("/\\");
    for (;;) {
        const std::string prefix = end == std::string::npos ? path : path.substr(0, end + 1);
        // Existing levels are skipped by their attributes, so no attempt is made to create a drive
        // root. ERROR_ALREADY_EXISTS is accepted because someone else may create the level between
        // the check and the call.
        if (!isDirectoryAttribute(attributesOf(prefix)) &&
            CreateDirectoryW(systemPath(prefix).c_str(), nullptr) == FALSE &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            writeLog("FileUtils::createDirectory: cannot create '%s': %s", prefix.c_str(),
                     lastErrorText().c_str());
            return false;
        }
        // Ends either at the last name or at a final separator, so "a/b" and "a/b/" create the
        // same directories.
        if (end == std::string::npos || end + 1 == path.size()) {
            return true;
        }
        end = path.find_first_of("/\\", end + 1);
    }
}

bool FileUtilsWin32::removeDirectory(const std::string& path) const {
    const bool hasSeparator = !path.empty() && (path.back() == '/' || path.back() == '\\');
    // removeTree appends entry names directly to its argument, so the path must end in a
    // separator; systemPath turns it into a backslash.
    const std::string directory = hasSeparator ? path : path + "/";
    // Enumerating a junction would reach into its target: a link at the top is no tree.
    const DWORD attributes = attributesOf(withoutFinalSeparator(directory));
    if (isLinkAttribute(attributes)) {
        writeLog("FileUtils::removeDirectory: cannot remove '%s': it is a link, not a directory",
                 directory.c_str());
        return false;
    }
    return removeTree(systemPath(directory));
}

bool FileUtilsWin32::removeFile(const std::string& path) const {
    // Read-only files are refused here, whereas removeTree resets the attributes first.
    if (DeleteFileW(systemPath(path).c_str()) == FALSE) {
        writeLog("FileUtils::removeFile: cannot remove '%s': %s", path.c_str(), lastErrorText().c_str());
        return false;
    }
    return true;
}

// An existing target file is replaced. Between volumes Windows turns the move into a copy followed
// by a delete, so there the step is no longer a single one.
bool FileUtilsWin32::renameFile(const std::string& from, const std::string& to) const {
    // Replacing in the move itself leaves no moment without either file on one volume.
    if (MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) == FALSE) {
        writeLog("FileUtils::renameFile: cannot move '%s' to '%s': %s", from.c_str(), to.c_str(),
                 lastErrorText().c_str());
        return false;
    }
    return true;
}

std::int64_t FileUtilsWin32::fileSize(const std::string& path) const {
    struct _stat64 info {};
    // The 64-bit variant reports sizes beyond 2 GiB correctly. It sets errno rather than the Win32
    // last error, hence the other error category in the message.
    if (_wstat64(systemPath(path).c_str(), &info) != 0) {
        writeLog("FileUtils::fileSize: cannot ask the size of '%s': %s", path.c_str(),
                 std::generic_category().message(errno).c_str());
        // A failure gives 0, just like an empty file; only the log tells them apart.
        return 0;
    }
    return static_cast<std::int64_t>(info.st_size);
}

std::vector<std::string> FileUtilsWin32::listFiles(const std::string& directory) const {
    std::vector<std::string> entries;
    const std::string resolved = existingDirectory(directory);
    // An empty result stands for a directory that could not be resolved, so the caller gets an
    // empty list.
    if (resolved.empty()) {
        return entries;
    }
    // Entries are taken unfiltered, so "." and ".." appear in the list wherever Windows reports
    // them; listFilesRecursively drops them.
    forEachEntry(resolved, "FileUtils::listFiles", [&](std::string entryPath, const wchar_t*, DWORD) {
        entries.push_back(std::move(entryPath));
    });
    return entries;
}

// Appends to `out` without clearing it, which lets the recursion collect into one list. A
// directory comes before its contents: "a/" is followed by "a/b.txt".
void FileUtilsWin32::listFilesRecursively(const std::string& directory, std::vector<std::string>& out) const {
    const std::string resolved = existingDirectory(directory);
    if (resolved.empty()) {
        return;
    }
    forEachEntry(resolved, "FileUtils::listFilesRecursively",
                 [&](const std::string& entryPath, const wchar_t* name, DWORD attributes) {
                     // Without this check "." would lead back into the same directory and the
                     // recursion would not end.
                     if (isDotEntry(name)) {
                         return;
                     }
                     out.push_back(entryPath);
                     // A junction can point back up the tree: it is listed but not entered.
                     if (isDirectoryAttribute(attributes) && !isLinkAttribute(attributes)) {
                         listFilesRecursively(entryPath, out);
                     }
                 });
}

bool FileUtilsWin32::writeFile(const char* bytes, std::size_t size, const std::string& path,
                               const char* operation) const {
    // CREATE_ALWAYS empties an existing file as soon as it is opened, so a later failure leaves a
    // shortened file and not the old content. Share mode 0 keeps others from opening it meanwhile.
    // A size of 0 skips the loop and leaves an empty file.
    FileHandle file(CreateFileW(systemPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        writeLog("%s: cannot open '%s' for writing: %s", operation, path.c_str(), lastErrorText().c_str());
        return false;
    }
    std::size_t done = 0;
    while (done < size) {
        // WriteFile takes a 32-bit count, so large data goes out in pieces of at most 1 GiB: 2.5
        // GiB needs three full writes.
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size - done, 1U << 30));
        DWORD written = 0;
        // A write that succeeds with 0 bytes is treated as a failure, because `done` would not
        // advance and the loop would never end.
        if (WriteFile(file.get(), bytes + done, piece, &written, nullptr) == FALSE || written == 0) {
            writeLog("%s: wrote %zu of %zu bytes to '%s': %s", operation, done, size, path.c_str(),
                     lastErrorText().c_str());
            return false;
        }
        done += written;
    }
    // Closed explicitly, since the destructor has no way to report a failed close to the caller.
    if (!file.close()) {
        writeLog("%s: cannot finish writing '%s': %s", operation, path.c_str(), lastErrorText().c_str());
        return false;
    }
    return true;
}

}  // namespace engine
