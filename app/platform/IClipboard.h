// Puts text on the system clipboard, for other programs to paste.
#pragma once

#include <string>

namespace vemra::tallymark::platform {

class IClipboard {
public:
    virtual ~IClipboard() = default;

    // Replaces the clipboard's content with the UTF-8 text, up to its first zero byte. False
    // when the clipboard could not be taken; the reason has then been logged.
    [[nodiscard]] virtual bool setText(std::string text) = 0;
};

}  // namespace vemra::tallymark::platform
