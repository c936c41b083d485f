// A fresh directory under the system's temporary directory for one test, removed with all
// it holds when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine::testing {

class TempDirectory {
public:
    // Throws std::runtime_error when no directory can be made.
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return _path; }

    // The directory as text ending in "/", the form file names and search paths join to.
    const std::string& root() const { return _root; }

    // Writes `content` to the file `name` inside, replacing it; returns the file's path.
    // Throws std::runtime_error when the file cannot be written.
    std::string write(const std::string& name, std::string_view content) const;

    void makeDirectory(const std::string& name) const;

private:
    std::filesystem::path _path;
    std::string _root;
};

}  // namespace engine::testing
