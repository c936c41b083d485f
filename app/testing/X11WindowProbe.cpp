/*
 * Watches and drives other programs' windows over a connection of its own. waitForWindow walks the
 * window tree and hands back an id with the size seen at that moment, and the other methods work
 * on that value. Reads run under a guard that swaps Xlib's error handler, so a failed request ends
 * in an empty result. Of the methods that deal with windows only waitForWindow checks the
 * connection, so connected() must be true before the rest are called. For pixel to read a window's
 * own pixmap, drawOffScreen has to come first.
 */
#include "app/testing/X11WindowProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <thread>

namespace vemra::tallymark::testing {
namespace {

Display* asDisplay(void* display) { return static_cast<Display*>(display); }

// Other tests' windows come and go on the same display while the tree is walked, so a
// window listed by XQueryTree may be gone by the time its name or properties are asked for.
// Xlib's default handler would end the process over that BadWindow; the walk just skips it.
int ignoreVanishedWindows(Display*, XErrorEvent*) { return 0; }

// Installs the lenient handler for one scope and then puts back the one before it. Xlib keeps a
// single handler for the whole process, so errors on other connections are swallowed too while a
// guard lives, and nested guards must end in reverse order.
class VanishedWindowsIgnored {
public:
    explicit VanishedWindowsIgnored(Display* display)
        : _display(display), _previous(XSetErrorHandler(&ignoreVanishedWindows)) {}
    ~VanishedWindowsIgnored() {
        // X errors arrive some time after the request that caused them. The sync collects them
        // while the lenient handler is still in place; without it a late BadWindow would reach the
        // previous handler.
        XSync(_display, False);
        XSetErrorHandler(_previous);
    }
    VanishedWindowsIgnored(const VanishedWindowsIgnored&) = delete;
    VanishedWindowsIgnored& operator=(const VanishedWindowsIgnored&) = delete;

private:
    Display* _display;
    XErrorHandler _previous;
};

// Gives -1 when the property is missing, has another type or format, or the window is gone; no
// real process has that id.
long windowProcessId(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    long processId = -1;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
        // Xlib hands out format 32 items as longs, even where a long has 64 bits, so the value
        // must be read as a long.
        processId = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return processId;
}

// Searches depth first: a child is tested before its own subtree, and the first match ends the
// loops on all levels. Going below the root's children also finds a window that a window manager
// has put inside a frame.
std::optional<ProbedWindow> findWindow(Display* display, Window root, const std::string& title,
                                       long processId) {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) == 0) {
        return std::nullopt;
    }
    std::optional<ProbedWindow> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            // The process id is asked for only once the title matches, which saves requests to the
            // server for the other windows.
            if (title == name && windowProcessId(display, children[i]) == processId) {
                XWindowAttributes attributes{};
                // A window that vanished after giving its name fails here, and the search goes on.
                if (XGetWindowAttributes(display, children[i], &attributes) != 0) {
                    found = ProbedWindow{children[i], attributes.width, attributes.height};
                }
            }
            XFree(name);
        }
        if (!found) {
            found = findWindow(display, children[i], title, processId);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

}  // namespace

X11WindowProbe::X11WindowProbe() {
    // Xvfb resets itself when its last client leaves and refuses connections meanwhile, so
    // a test that follows another one on the same server may have to knock more than once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Tries at least once and then about every 50 ms; when time runs out _display stays null and
    // connected() is false.
    while ((_display = XOpenDisplay(nullptr)) == nullptr && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

X11WindowProbe::~X11WindowProbe() {
    if (_display != nullptr) {
        XCloseDisplay(asDisplay(_display));
    }
}

std::optional<ProbedWindow> X11WindowProbe::waitForWindow(const std::string& title, long processId,
                                                          std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The deadline is checked before each search, so a timeout of zero returns empty without
    // looking.
    while (_display != nullptr && std::chrono::steady_clock::now() < deadline) {
        Display* display = asDisplay(_display);
        std::optional<ProbedWindow> window;
        {
            const VanishedWindowsIgnored guard(display);
            window = findWindow(display, DefaultRootWindow(display), title, processId);
        }
        if (window) {
            return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

std::optional<unsigned long> X11WindowProbe::pixel(const ProbedWindow& window, int x, int y) {
    Display* display = asDisplay(_display);
    // For a point outside the window the server answers BadMatch. With the handler replaced,
    // XGetImage then returns null and the caller gets an empty result.
    const VanishedWindowsIgnored guard(display);
    // The server gives the window a new pixmap whenever it is resized, so it is named afresh.
    const Pixmap offScreen =
        window.id == _offScreenWindow ? XCompositeNameWindowPixmap(display, window.id) : 0;
    XImage* image =
        XGetImage(display, offScreen != 0 ? offScreen : window.id, x, y, 1, 1, AllPlanes, ZPixmap);
    // The image is already a copy in client memory, so the pixmap's name can go at once. Keeping
    // it would leave one more name on the server after each read.
    if (offScreen != 0) {
        XFreePixmap(display, offScreen);
    }
    if (image == nullptr) {
        return std::nullopt;
    }
    // Drops what lies above the low 24 bits, such as the fourth byte of a 32-bit pixel: 0xFF336699
    // becomes 0x336699.
    const unsigned long value = XGetPixel(image, 0, 0) & 0xFFFFFFul;
    XDestroyImage(image);
    return value;
}

bool X11WindowProbe::drawOffScreen(const ProbedWindow& window) {
    Display* display = asDisplay(_display);
    int eventBase = 0;
    int errorBase = 0;
    if (XCompositeQueryExtension(display, &eventBase, &errorBase) == 0) {
        return false;
    }
    XCompositeRedirectWindow(display, window.id, CompositeRedirectAutomatic);
    XSync(display, False);
    // Only the latest window is remembered. After a call for another one, pixel reads the earlier
    // window directly again.
    _offScreenWindow = window.id;
    return true;
}

std::string X11WindowProbe::windowClass(const ProbedWindow& window) {
    Display* display = asDisplay(_display);
    const VanishedWindowsIgnored guard(display);
    XClassHint hint{};
    std::string name;
    if (XGetClassHint(display, window.id, &hint) != 0) {
        // Xlib allocates both strings of the hint, so both are freed although only the class is
        // wanted, and the copy has to be made first.
        name = hint.res_class != nullptr ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return name;
}

std::vector<unsigned long> X11WindowProbe::pixelRow(const ProbedWindow& window, int y) {
    Display* display = asDisplay(_display);
    const VanishedWindowsIgnored guard(display);
    // The width is the one recorded when the window was found. If the window has shrunk since, the
    // whole read fails and the row is empty, not shorter.
    XImage* image =
        XGetImage(display, window.id, 0, y, static_cast<unsigned>(window.width), 1, AllPlanes, ZPixmap);
    std::vector<unsigned long> row;
    if (image == nullptr) {
        return row;
    }
    for (int x = 0; x < window.width; ++x) {
        row.push_back(XGetPixel(image, x, 0) & 0xFFFFFFul);
    }
    XDestroyImage(image);
    return row;
}

void X11WindowProbe::requestClose(const ProbedWindow& window) {
    Display* display = asDisplay(_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client has selected.
    XSendEvent(display, window.id, False, NoEventMask, &event);
    // Requests wait in Xlib's output buffer; without the flush this one could stay there until a
    // later call sends it.
    XFlush(display);
}

void X11WindowProbe::sendLeftClick(const ProbedWindow& window, int x, int y) {
    Display* display = asDisplay(_display);
    XEvent event{};
    event.xbutton.display = display;
    event.xbutton.window = window.id;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.time = CurrentTime;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.same_screen = True;
    event.type = MotionNotify;
    event.xmotion.is_hint = NotifyNormal;
    // Goes to clients that selected pointer motion on this very window; with propagation off, its
    // parents do not get it.
    XSendEvent(display, window.id, False, PointerMotionMask, &event);
    // XEvent is a union in which the motion event's is_hint shares storage with the button number,
    // so the button can be set only after the move is sent.
    event.xbutton.button = Button1;
    event.type = ButtonPress;
    XSendEvent(display, window.id, False, ButtonPressMask, &event);
    event.type = ButtonRelease;
    XSendEvent(display, window.id, False, ButtonReleaseMask, &event);
    XFlush(display);
}

void X11WindowProbe::resize(const ProbedWindow& window, int width, int height) {
    Display* display = asDisplay(_display);
    // The caller's ProbedWindow keeps its old size, so a row across the new width needs a value
    // from a fresh waitForWindow.
    XResizeWindow(display, window.id, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(display);
}

}  // namespace vemra::tallymark::testing
