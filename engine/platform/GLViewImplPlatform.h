// What the desktop window asks of the operating system beyond GLFW: the native handle of a
// window, the address of an OpenGL function by name, and a program that outlives the other
// programs' windows it talks to.
#pragma once

struct GLFWwindow;

namespace engine::detail {

void* nativeWindowHandle(GLFWwindow* window);

using OpenGLProc = void (*)();
OpenGLProc openGLProcAddress(const char* name);

// Lets the program go on when a request about another program's window fails because that
// window has closed meanwhile, as a drag source may before its drop is answered. Safe to call
// again; each call puts the program's handling back in front where something replaced it.
void keepRunningWhenWindowsVanish();

}  // namespace engine::detail
