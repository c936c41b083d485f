/*
 * Reads a window's title and feeds it made-up mouse and keyboard input through Xlib. Each fake
 * input builds its XEvent records, sends them in the order a real device would and flushes the
 * connection once at the end. The calls do not wait for a reaction, so the window's owner still
 * has to process its events.
 */
#include "engine/platform/tests/X11Input.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace engine::testing {

std::string x11WindowTitle(GLFWwindow* window)
{
    char* name = nullptr;
    std::string title;
    // XFetchName returns 0 when it finds no title, which leaves the result empty. The name belongs
    // to the caller and is freed once copied.
    if (XFetchName(glfwGetX11Display(), glfwGetX11Window(window), &name) != 0 && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

namespace {

// Events are sent to the window itself rather than through the shared pointer and keyboard,
// so that display tests running side by side on one server cannot steal them.
void sendToWindow(Display* display, Window window, long mask, XEvent& event)
{
    // With propagation off, the event does not travel up to parent windows when nobody selected it
    // on this one.
    XSendEvent(display, window, False, mask, &event);
}

// Also used for motion: Xlib's button and motion events share their layout up to the state field,
// so coordinates set through xbutton are valid for both.
XEvent pointerEvent(Display* display, Window window, int type, int x, int y)
{
    XEvent event{};
    event.type = type;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.subwindow = 0;
    event.xbutton.time = CurrentTime;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.same_screen = True;
    return event;
}

}  // namespace

void fakeLeftClick(GLFWwindow* glfwWindow, int x, int y)
{
    Display* display = glfwGetX11Display();
    const Window window = glfwGetX11Window(glfwWindow);
    // The move goes first so that the window knows the position before the button goes down;
    // GLFW's button callback carries no coordinates.
    XEvent motion = pointerEvent(display, window, MotionNotify, x, y);
    motion.xmotion.is_hint = NotifyNormal;
    sendToWindow(display, window, PointerMotionMask, motion);
    XEvent press = pointerEvent(display, window, ButtonPress, x, y);
    press.xbutton.button = Button1;
    sendToWindow(display, window, ButtonPressMask, press);
    XEvent release = pointerEvent(display, window, ButtonRelease, x, y);
    release.xbutton.button = Button1;
    // X reports the buttons held just before an event, so the release carries Button1Mask while
    // the press keeps a state of 0.
    release.xbutton.state = Button1Mask;
    sendToWindow(display, window, ButtonReleaseMask, release);
    XFlush(display);
}

void fakeEscapeKey(GLFWwindow* glfwWindow)
{
    Display* display = glfwGetX11Display();
    const Window window = glfwGetX11Window(glfwWindow);
    for (const int type : {KeyPress, KeyRelease}) {
        XEvent event{};
        event.type = type;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.time = CurrentTime;
        // Key events carry a keycode, which depends on the server's keyboard mapping, so it is
        // looked up from the keysym.
        event.xkey.keycode = XKeysymToKeycode(display, XK_Escape);
        event.xkey.same_screen = True;
        sendToWindow(display, window, type == KeyPress ? KeyPressMask : KeyReleaseMask, event);
    }
    XFlush(display);
}

}  // namespace engine::testing
