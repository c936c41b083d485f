/*
 * Finds another program's window on the X display by exact title and process id, and asks it to
 * close. The search polls: waitForWindow repeats a walk of the window tree from the root until a
 * match turns up or the time runs out, and a window with the right title must also carry the
 * expected _NET_WM_PID. The connection opened by the constructor serves these calls until the
 * destructor closes it. It may be null after a failed start, which waitForWindow turns into an
 * empty result.
 */
#include "app/shell/tests/X11WindowProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <thread>

namespace vemra::tallymark::testing {

X11WindowProbe::X11WindowProbe() {
    // Xvfb resets itself when its last client leaves and refuses connections meanwhile, so
    // a test that follows another one on the same server may have to knock more than once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((_display = XOpenDisplay(nullptr)) == nullptr && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

X11WindowProbe::~X11WindowProbe() {
    if (_display != nullptr) {
        XCloseDisplay(_display);
    }
}

std::optional<ProbedWindow> X11WindowProbe::waitForWindow(const std::string& title, long processId,
                                                          std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // A missing display ends the loop before its first pass, so the caller gets the empty result
    // at once and not after the timeout.
    while (_display != nullptr && std::chrono::steady_clock::now() < deadline) {
        if (std::optional<ProbedWindow> window = findWindow(DefaultRootWindow(_display), title, processId)) {
            return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

long X11WindowProbe::windowProcessId(unsigned long window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    long processId = -1;
    // Xlib hands back format 32 data as an array of long, whatever the size of long, so the value
    // is read as a long. A window without the property yields -1.
    if (XGetWindowProperty(_display, window, XInternAtom(_display, "_NET_WM_PID", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
        processId = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return processId;
}

std::optional<ProbedWindow> X11WindowProbe::findWindow(unsigned long root, const std::string& title,
                                                       long processId) {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(_display, root, &rootReturn, &parent, &children, &count) == 0) {
        return std::nullopt;
    }
    std::optional<ProbedWindow> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(_display, children[i], &name) != 0 && name != nullptr) {
            if (title == name && windowProcessId(children[i]) == processId) {
                XWindowAttributes attributes{};
                XGetWindowAttributes(_display, children[i], &attributes);
                found = ProbedWindow{children[i], attributes.width, attributes.height};
            }
            XFree(name);
        }
        if (!found) {
            // Window managers often reparent a program's window into a frame, so the title may sit
            // deeper than the root's direct children.
            found = findWindow(children[i], title, processId);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

void X11WindowProbe::requestClose(const ProbedWindow& window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.id;
    event.xclient.message_type = XInternAtom(_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window; that program then does the closing itself.
    XSendEvent(_display, window.id, False, NoEventMask, &event);
    XFlush(_display);
}

}  // namespace vemra::tallymark::testing
