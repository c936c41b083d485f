// X input events for display tests, sent to the window itself rather than through the shared
// pointer and keyboard, so that display tests running side by side on one server cannot steal
// them. X11's headers define names such as None that clash with the engine's, so they stay in
// X11Input.cpp.
#pragma once

#include <string>

struct GLFWwindow;

namespace engine::testing {

std::string x11WindowTitle(GLFWwindow* window);

// Buttons by their X numbers: 1 left, 2 middle, 3 right, 4 and 5 the wheel up and down.
void sendPointerMotion(GLFWwindow* window, int x, int y, bool leftButtonDown);
void sendButton(GLFWwindow* window, unsigned int button, bool pressed, int x, int y);
// A pointer move to (x, y) inside the window and a left click there.
void fakeLeftClick(GLFWwindow* window, int x, int y);

// Returns once every event sent so far has reached GLFW's queue, where the next poll finds it.
void waitForSentEvents();

enum class TestKey { Escape, Backspace, A, V, Tab };
// Modifier keys held with the key, by their X state bits.
enum class TestModifiers : unsigned { None = 0, Shift = 1u << 0, Control = 1u << 2, Alt = 1u << 3 };
void sendKey(GLFWwindow* window, TestKey key, bool pressed, TestModifiers held = TestModifiers::None);
// Escape pressed and released.
void fakeEscapeKey(GLFWwindow* window);

}  // namespace engine::testing
