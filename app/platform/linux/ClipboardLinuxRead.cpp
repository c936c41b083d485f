#include <GLFW/glfw3.h>

#include "app/platform/linux/ClipboardLinux.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/Log.h"

namespace vemra::tallymark::platform::x11 {

// GLFW asks the owner for UTF-8 text first and turns Latin-1 text into UTF-8 itself; the
// bytes are not touched otherwise, so carriage returns arrive as the owner sent them.
std::optional<std::string> ClipboardLinux::getText() {
    engine::GLViewImpl* view = engine::GLViewImpl::current();
    GLFWwindow* window = view != nullptr ? view->window() : nullptr;
    if (window == nullptr) {
        engine::writeLog(
            "ClipboardLinux::getText: the program's window is not open, and only it can ask for "
            "the clipboard");
        return std::nullopt;
    }
    glfwGetError(nullptr);
    const char* text = glfwGetClipboardString(window);
    const char* description = nullptr;
    const int error = glfwGetError(&description);
    if (text != nullptr) {
        return std::string(text);
    }
    // No owner, or an owner with no text to give, is an empty clipboard as far as text goes.
    if (error != GLFW_NO_ERROR && error != GLFW_FORMAT_UNAVAILABLE) {
        engine::writeLog("ClipboardLinux::getText: %s", description != nullptr ? description : "GLFW failed");
    }
    return std::nullopt;
}

}  // namespace vemra::tallymark::platform::x11
