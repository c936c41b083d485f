// The file service on Windows: wide-character system calls, the executable's directory from
// the module path and the per-user writable directory under the local application data.
#pragma once

#include "engine/platform/FileUtils.h"

namespace engine {

class FileUtilsWin32 : public FileUtils {
public:
    FileUtilsWin32() = default;

    // A drive letter with a colon, or a UNC path ("//server" or "\\server").
    bool isAbsolute(const std::string& path) const override;
    bool fileExistsAt(const std::string& path) const override;
    bool directoryExistsAt(const std::string& path) const override;
    // Both accept backslashes and turn them into slashes first.
    std::string candidatePath(const std::string& name, const std::string& resolution,
                              const std::string& searchPath) const override;
    std::string pathWithinDirectory(const std::string& directory, const std::string& file) const override;

    using FileUtils::renameFile;
    bool removeDirectory(const std::string& path) const override;
    bool removeFile(const std::string& path) const override;
    bool renameFile(const std::string& from, const std::string& to) const override;
    std::int64_t fileSize(const std::string& path) const override;
    std::vector<std::string> listFiles(const std::string& directory) const override;
    void listFilesRecursively(const std::string& directory, std::vector<std::string>& out) const override;

protected:
    // Found through the module path, once for the process.
    std::string executableDirectory() const override;
    ReadOutcome readFileAt(const std::string& fullPath, ResizableBuffer& buffer,
                           std::uint64_t limit) const override;
    // The local application-data folder followed by the executable's name without its
    // extension.
    std::string defaultWritableDirectory() const override;
    bool createDirectories(const std::string& path) const override;
    bool writeFile(const char* bytes, std::size_t size, const std::string& path,
                   const char* operation) const override;
};

}  // namespace engine
