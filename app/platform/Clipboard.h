// The system clipboard of the platform the program runs on.
#pragma once

#include <memory>
#include <string>

#include "app/platform/IClipboard.h"

namespace vemra::tallymark::platform {

class Clipboard final : public IClipboard {
public:
    Clipboard();
    ~Clipboard() override;

    [[nodiscard]] bool setText(std::string text) override;
    [[nodiscard]] std::optional<std::string> getText() override;

private:
    std::unique_ptr<IClipboard> _implementation;
};

}  // namespace vemra::tallymark::platform
