// GTK's globs for the open-file filters; built into the program, for its tests, and into the
// GTK dialogs module, which uses them.
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform/linux/FileChooserLinux.h"

namespace vemra::tallymark::platform::x11 {

namespace {

std::string caseInsensitiveGlob(std::string_view pattern) {
    if (pattern == "*.*") {
        return "*";
    }
    std::string glob;
    for (const char c : pattern) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalpha(byte) != 0) {
            glob += '[';
            glob += static_cast<char>(std::tolower(byte));
            glob += static_cast<char>(std::toupper(byte));
            glob += ']';
        } else {
            glob += c;
        }
    }
    return glob;
}

}  // namespace

std::vector<std::string> gtkPatternsFor(const FileFilter& filter) {
    std::vector<std::string> globs;
    std::string_view rest = filter.patterns;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        globs.push_back(caseInsensitiveGlob(rest.substr(0, end)));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return globs;
}

}  // namespace vemra::tallymark::platform::x11
