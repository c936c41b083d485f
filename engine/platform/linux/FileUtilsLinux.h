// The file service on Linux: POSIX calls, the executable found through /proc/self/exe and
// the per-user writable directory under the XDG data directory.
#pragma once

#include "engine/platform/FileUtils.h"

namespace engine {

class FileUtilsLinux : public FileUtils {
public:
    FileUtilsLinux() = default;

    bool init() override;

    // Only a path starting with "/" is absolute.
    bool isAbsolute(const std::string& path) const override;
    bool fileExistsAt(const std::string& path) const override;
    bool directoryExistsAt(const std::string& path) const override;
    ReadStatus readContents(const std::string& name, ResizableBuffer& buffer) const override;

    // $XDG_DATA_HOME (or ~/.local/share) followed by the executable's name without its
    // extension; created with its parents when missing.
    std::string writableDirectory() const override;
};

}  // namespace engine
