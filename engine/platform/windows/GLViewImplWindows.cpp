#include <windows.h>

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>

#include "engine/platform/GLViewImplPlatform.h"

namespace engine::detail {

void* nativeWindowHandle(GLFWwindow* window) { return glfwGetWin32Window(window); }

OpenGLProc openGLProcAddress(const char* name) {
    return reinterpret_cast<OpenGLProc>(wglGetProcAddress(name));
}

// A window handle that has gone stale only fails the call that uses it.
void keepRunningWhenWindowsVanish() {}

}  // namespace engine::detail
