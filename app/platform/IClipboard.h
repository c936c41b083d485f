// Puts text on the system clipboard, for other programs to paste, and reads the text another
// program put there.
#pragma once

#include <optional>
#include <string>

namespace vemra::tallymark::platform {

class IClipboard {
public:
    virtual ~IClipboard() = default;

    // Replaces the clipboard's content with the UTF-8 text, up to its first zero byte. False
    // when the clipboard could not be taken; the reason has then been logged.
    [[nodiscard]] virtual bool setText(std::string text) = 0;

    // The clipboard's text as UTF-8, as it is held, line ends and all; nothing when the
    // clipboard holds no text or cannot be read (a reason other than "no text" is logged).
    // A clipboard that is only ever written to has nothing to read.
    [[nodiscard]] virtual std::optional<std::string> getText() { return std::nullopt; }
};

}  // namespace vemra::tallymark::platform
