/*
 * Builds X events by hand and sends them straight to a GLFW window. Pointer and key functions fill
 * an event and pass it to one sender, which flushes it to the server. Everything uses GLFW's own
 * display connection, so GLFW must be running on X11 with the window open. Sending does not wait
 * for arrival; a test waits for the round trip before it polls.
 */
#include "engine/testing/X11Input.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace engine::testing {

namespace {

// Serves motion events too: the button and motion structures share their layout up to the state
// field, so these assignments fill both. Fields not set here stay zero.
XEvent pointerEvent(GLFWwindow* glfwWindow, int type, int x, int y) {
    Display* display = glfwGetX11Display();
    XEvent event{};
    event.type = type;
    event.xbutton.display = display;
    event.xbutton.window = glfwGetX11Window(glfwWindow);
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.subwindow = 0;
    event.xbutton.time = CurrentTime;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.same_screen = True;
    return event;
}

// With propagation off, the event goes to clients that selected `mask` on this window and does not
// climb to its parents. Xlib buffers requests, hence the flush.
void send(GLFWwindow* glfwWindow, long mask, XEvent& event) {
    Display* display = glfwGetX11Display();
    XSendEvent(display, glfwGetX11Window(glfwWindow), False, mask, &event);
    XFlush(display);
}

}  // namespace

// The server sends the events before it answers the round trip.
void waitForSentEvents() { XSync(glfwGetX11Display(), False); }

std::string x11WindowTitle(GLFWwindow* window) {
    char* name = nullptr;
    std::string title;
    // Xlib allocates the name, so it is copied and then given back with XFree. A window without a
    // name yields an empty string.
    if (XFetchName(glfwGetX11Display(), glfwGetX11Window(window), &name) != 0 && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

void sendPointerMotion(GLFWwindow* window, int x, int y, bool leftButtonDown) {
    XEvent motion = pointerEvent(window, MotionNotify, x, y);
    motion.xmotion.is_hint = NotifyNormal;
    // The held button in the state is what tells a drag from a plain move.
    motion.xmotion.state = leftButtonDown ? Button1Mask : 0;
    send(window, PointerMotionMask, motion);
}

void sendButton(GLFWwindow* window, unsigned int button, bool pressed, int x, int y) {
    XEvent event = pointerEvent(window, pressed ? ButtonPress : ButtonRelease, x, y);
    event.xbutton.button = button;
    send(window, pressed ? ButtonPressMask : ButtonReleaseMask, event);
}

void fakeLeftClick(GLFWwindow* window, int x, int y) {
    sendPointerMotion(window, x, y, false);
    sendButton(window, Button1, true, x, y);
    sendButton(window, Button1, false, x, y);
}

KeySym keySymbolOf(TestKey key) {
    switch (key) {
        case TestKey::Escape:
            return XK_Escape;
        case TestKey::Backspace:
            return XK_BackSpace;
        case TestKey::A:
            return XK_a;
        case TestKey::V:
            return XK_v;
        case TestKey::Tab:
            return XK_Tab;
    }
    return XK_a;
}

void sendKey(GLFWwindow* window, TestKey key, bool pressed, TestModifiers held) {
    // The header repeats these bits as numbers to stay free of X11's headers. The checks keep them
    // equal, so `held` can be cast straight into the state, as Control = 1 << 2 = 4.
    static_assert(static_cast<unsigned>(TestModifiers::Shift) == ShiftMask);
    static_assert(static_cast<unsigned>(TestModifiers::Control) == ControlMask);
    static_assert(static_cast<unsigned>(TestModifiers::Alt) == Mod1Mask);
    Display* display = glfwGetX11Display();
    const KeySym symbol = keySymbolOf(key);
    XEvent event{};
    event.xkey.state = static_cast<unsigned>(held);
    event.type = pressed ? KeyPress : KeyRelease;
    event.xkey.display = display;
    event.xkey.window = glfwGetX11Window(window);
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    // Key events carry keycodes, not symbols, and the code for a symbol depends on the server's
    // keyboard map.
    event.xkey.keycode = XKeysymToKeycode(display, symbol);
    event.xkey.same_screen = True;
    send(window, pressed ? KeyPressMask : KeyReleaseMask, event);
}

void fakeEscapeKey(GLFWwindow* window) {
    sendKey(window, TestKey::Escape, true);
    sendKey(window, TestKey::Escape, false);
}

}  // namespace engine::testing
