#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include <cstdint>

#include "engine/platform/GLViewImplPlatform.h"

namespace engine::detail {

// An X11 window is an integer id; it travels as a pointer-sized value.
void* nativeWindowHandle(GLFWwindow* window) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the handle is never dereferenced.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(glfwGetX11Window(window)));
}

OpenGLProc openGLProcAddress(const char* name) { return glfwGetProcAddress(name); }

}  // namespace engine::detail
