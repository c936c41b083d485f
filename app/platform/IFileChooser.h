// Asks the user for one file to open.
#pragma once

#include <string>

namespace vemra::tallymark::platform {

class IFileChooser {
public:
    virtual ~IFileChooser() = default;

    // The chosen file's full path in UTF-8, or the empty text when the user cancelled.
    // Throws std::runtime_error when the dialog cannot be shown or its answer cannot be read,
    // so a failure is never mistaken for a cancel.
    virtual std::string chooseFile() = 0;
};

}  // namespace vemra::tallymark::platform
