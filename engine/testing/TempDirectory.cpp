/*
 * Makes a uniquely named directory on construction and deletes the whole tree on destruction. The
 * path is kept in two forms, as a path and as text with a closing slash, and files are written by
 * joining names to them.
 */
#include "engine/testing/TempDirectory.h"

#include <stdlib.h>

#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace engine::testing {

namespace {

std::filesystem::path makeFreshDirectory() {
#if defined(_WIN32)
    // No mkdtemp here: create_directory refuses a name that exists, so a random one is tried
    // until one is new.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate =
            std::filesystem::temp_directory_path() / ("pointbridge-files-" + std::to_string(random()));
        // False means that the name is taken and another is tried; other failures throw from here.
        if (std::filesystem::create_directory(candidate)) {
            return candidate;
        }
    }
    throw std::runtime_error("cannot create a temporary directory");
#else
    // mkdtemp replaces the six X characters in place, so it needs a string it may change, which
    // then holds the real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "pointbridge-files-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory from " + pattern);
    }
    return pattern;
#endif
}

}  // namespace

TempDirectory::TempDirectory() : _path(makeFreshDirectory()), _root(_path.string() + "/") {}

TempDirectory::~TempDirectory() {
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal, which in a destructor
    // would end the program.
    std::filesystem::remove_all(_path, ignored);
}

std::string TempDirectory::write(const std::string& name, std::string_view content) const {
    std::ofstream out(_root + name, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // One check covers both steps: a stream that failed to open stays failed through the write.
    if (!out) {
        throw std::runtime_error("cannot write " + _root + name);
    }
    return (_path / name).string();
}

void TempDirectory::makeDirectory(const std::string& name) const {
    std::filesystem::create_directories(_root + name);
}

}  // namespace engine::testing
