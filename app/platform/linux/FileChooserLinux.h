// The open-file dialog of GTK 3 (GtkFileChooserNative: the desktop portal's dialog where one
// runs, GTK's own otherwise), modal over the program's window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/platform/FileFilters.h"
#include "app/platform/IFileChooser.h"

namespace vemra::tallymark::platform::x11 {

class FileChooserLinux final : public IFileChooser {
public:
    std::string chooseFile() override;
};

// GTK's globs for a filter: every letter in either case, since GTK 3 compares names by case
// and the exports arrive as .XML as often as .xml; "*.*" means every file, as on Windows.
std::vector<std::string> gtkPatternsFor(const FileFilter& filter);

}  // namespace vemra::tallymark::platform::x11
