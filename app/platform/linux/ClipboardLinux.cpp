#include "app/platform/linux/ClipboardLinux.h"

#include <GLFW/glfw3.h>

#include <cstring>

#include "app/platform/linux/X11SelectionLimit.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/Log.h"

namespace vemra::tallymark::platform::x11 {

bool ClipboardLinux::setText(std::string text) {
    engine::GLViewImpl* view = engine::GLViewImpl::current();
    GLFWwindow* window = view != nullptr ? view->window() : nullptr;
    if (window == nullptr) {
        engine::writeLog(
            "ClipboardLinux::setText: the program's window is not open, and only it can serve the "
            "clipboard");
        return false;
    }
    // GLFW serves the text up to its first zero byte.
    const std::size_t length = std::strlen(text.c_str());
    const std::size_t largest = largestSelectionText();
    if (length > largest) {
        engine::writeLog(
            "ClipboardLinux::setText: the text is %zu bytes, more than the %zu bytes the X clipboard "
            "can hand over at once; the clipboard keeps what it held",
            length, largest);
        return false;
    }
    // GLFW reports a lost selection only through its error state, which may hold an older error.
    glfwGetError(nullptr);
    glfwSetClipboardString(window, text.c_str());
    const char* description = nullptr;
    if (glfwGetError(&description) != GLFW_NO_ERROR) {
        engine::writeLog("ClipboardLinux::setText: %s", description != nullptr ? description : "GLFW failed");
        return false;
    }
    return true;
}

}  // namespace vemra::tallymark::platform::x11
