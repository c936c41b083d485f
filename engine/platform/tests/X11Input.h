// X input events for display tests: X11's headers define names such as None that clash with
// the engine's, so they stay in X11Input.cpp.
#pragma once

#include <string>

struct GLFWwindow;

namespace engine::testing {

std::string x11WindowTitle(GLFWwindow* window);
// A pointer move to (x, y) inside the window and a left click there, sent to the window.
void fakeLeftClick(GLFWwindow* window, int x, int y);
// Escape pressed and released, sent to the window.
void fakeEscapeKey(GLFWwindow* window);

}  // namespace engine::testing
