// The file types the open dialog offers, the first one selected.
#pragma once

#include <array>
#include <string_view>

namespace vemra::tallymark::platform {

struct FileFilter {
    std::string_view displayName;
    // File-name patterns separated by ';', in the Windows dialog's form ("*.xml;*.csv").
    std::string_view patterns;
};

inline constexpr std::array<FileFilter, 2> kOpenFileFilters = {{
    {"xml or csv", "*.xml;*.csv;*.txt"},
    {"All", "*.*"},
}};

}  // namespace vemra::tallymark::platform
