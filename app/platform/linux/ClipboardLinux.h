// The X clipboard, owned through the program's GLFW window: GLFW answers other programs'
// requests while the window polls its events, and hands the text to a clipboard manager,
// where one runs, when GLFW shuts down with the program.
#pragma once

#include <string>

#include "app/platform/IClipboard.h"

namespace vemra::tallymark::platform::x11 {

class ClipboardLinux final : public IClipboard {
public:
    [[nodiscard]] bool setText(std::string text) override;
    [[nodiscard]] std::optional<std::string> getText() override;
};

}  // namespace vemra::tallymark::platform::x11
