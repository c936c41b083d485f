// The file service on Linux: POSIX calls, the executable found through /proc/self/exe and
// the per-user writable directory under the XDG data directory.
#pragma once

#include "engine/platform/FileUtils.h"

namespace engine {

class FileUtilsLinux : public FileUtils {
public:
    FileUtilsLinux() = default;

    // Only a path starting with "/" is absolute.
    bool isAbsolute(const std::string& path) const override;
    bool fileExistsAt(const std::string& path) const override;
    bool directoryExistsAt(const std::string& path) const override;

    using FileUtils::renameFile;
    bool removeDirectory(const std::string& path) const override;
    bool removeFile(const std::string& path) const override;
    bool renameFile(const std::string& from, const std::string& to) const override;
    std::int64_t fileSize(const std::string& path) const override;
    std::vector<std::string> listFiles(const std::string& directory) const override;
    void listFilesRecursively(const std::string& directory, std::vector<std::string>& out) const override;

protected:
    // Found through /proc/self/exe, once for the process.
    std::string executableDirectory() const override;
    ReadOutcome readFileAt(const std::string& fullPath, ResizableBuffer& buffer,
                           std::uint64_t limit) const override;
    // $XDG_DATA_HOME (or ~/.local/share) followed by the executable's name without its
    // extension.
    std::string defaultWritableDirectory() const override;
    bool createDirectories(const std::string& path) const override;
    bool writeFile(const char* bytes, std::size_t size, const std::string& path,
                   const char* operation) const override;
};

namespace detail {
// The per-user writable directory of an executable, from the values of XDG_DATA_HOME and
// HOME (null when unset); empty when neither names an absolute directory.
std::string userWritableDirectory(const std::string& executablePath, const char* xdgDataHome,
                                  const char* home);
}  // namespace detail

}  // namespace engine
