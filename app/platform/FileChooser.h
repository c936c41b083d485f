// The open-file dialog of the platform the program runs on.
#pragma once

#include <memory>
#include <string>

#include "app/platform/IFileChooser.h"

namespace vemra::tallymark::platform {

class FileChooser final : public IFileChooser {
public:
    FileChooser();
    ~FileChooser() override;

    std::string chooseFile() override;

private:
    std::unique_ptr<IFileChooser> _implementation;
};

}  // namespace vemra::tallymark::platform
