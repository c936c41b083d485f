// Reads the X clipboard the way another program does, with xclip, while the caller keeps
// its own window answering the request.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vemra::tallymark::testing {

// The clipboard's UTF8_STRING content, or nothing when xclip failed or did not finish in
// time. `pump` runs between reads, e.g. to let GLFW answer the selection request.
std::optional<std::string> readClipboardWithXclip(const std::function<void()>& pump);

}  // namespace vemra::tallymark::testing
