// The two things the desktop window asks of the operating system beyond GLFW: the native
// handle of a window and the address of an OpenGL function by name.
#pragma once

struct GLFWwindow;

namespace engine::detail {

void* nativeWindowHandle(GLFWwindow* window);

using OpenGLProc = void (*)();
OpenGLProc openGLProcAddress(const char* name);

}  // namespace engine::detail
