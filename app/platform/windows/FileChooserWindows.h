// The Windows open-file dialog (the component-object FileOpenDialog), modal over the
// program's window.
#pragma once

#include <string>

#include "app/platform/IFileChooser.h"

namespace vemra::tallymark::platform::windows {

class FileChooserWindows final : public IFileChooser {
public:
    std::string chooseFile() override;
};

}  // namespace vemra::tallymark::platform::windows
