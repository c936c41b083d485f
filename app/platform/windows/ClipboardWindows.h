// The Windows clipboard. The text goes in as Unicode text, so every character survives; Windows
// offers it to programs that ask for ANSI text by itself.
#pragma once

#include <string>

#include "app/platform/IClipboard.h"

namespace vemra::tallymark::platform::windows {

class ClipboardWindows final : public IClipboard {
public:
    [[nodiscard]] bool setText(std::string text) override;
    [[nodiscard]] std::optional<std::string> getText() override;
};

}  // namespace vemra::tallymark::platform::windows
