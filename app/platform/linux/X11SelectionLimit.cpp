#include "app/platform/linux/X11SelectionLimit.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

namespace vemra::tallymark::platform::x11 {

namespace {

// The server's limits count 4-byte units and include the request's header.
constexpr std::size_t kUnitBytes = 4;
constexpr std::size_t kChangePropertyHeaderBytes = 24;
// A request past the core limit carries its length in an extra 4-byte field.
constexpr std::size_t kBigRequestLengthBytes = 4;

}  // namespace

std::size_t largestSelectionText() {
    Display* display = glfwGetX11Display();
    if (display == nullptr) {
        return 0;
    }
    const long bigRequestUnits = XExtendedMaxRequestSize(display);
    if (bigRequestUnits > 0) {
        return static_cast<std::size_t>(bigRequestUnits) * kUnitBytes - kChangePropertyHeaderBytes -
               kBigRequestLengthBytes;
    }
    return static_cast<std::size_t>(XMaxRequestSize(display)) * kUnitBytes - kChangePropertyHeaderBytes;
}

}  // namespace vemra::tallymark::platform::x11
