// A fresh directory under the system's temporary directory for one test, removed with all
// it holds when the test ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace engine::testing {

class TempDirectory {
public:
    TempDirectory() {
#if defined(_WIN32)
        // No mkdtemp here: create_directory refuses a name that exists, so a random one is
        // tried until one is new.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && _path.empty(); ++attempt) {
            const std::filesystem::path candidate =
                std::filesystem::temp_directory_path() / ("pointbridge-files-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) {
                _path = candidate.string() + "/";
            }
        }
        if (_path.empty()) {
            throw std::runtime_error("cannot create a temporary directory");
        }
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "pointbridge-files-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary directory from " + pattern);
        }
        _path = pattern + "/";
#endif
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }

    // The directory's path, ending in "/".
    const std::string& path() const { return _path; }

    void write(const std::string& name, const std::string& content) const {
        std::ofstream out(_path + name, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + _path + name);
        }
    }

    void makeDirectory(const std::string& name) const { std::filesystem::create_directories(_path + name); }

private:
    std::string _path;
};

}  // namespace engine::testing
