/*
 * Swaps the text of one property on the default root window: the constructor opens a connection,
 * reads the present text and writes the new one, and the destructor undoes this over the same
 * connection. The read has to come before the write, or there would be nothing to restore. If no
 * display can be opened, both ends do nothing.
 */
#include "app/testing/X11ScreenResources.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vemra::tallymark::testing {
namespace {

Display* asDisplay(void* display) { return static_cast<Display*>(display); }

Atom resourceManagerAtom(Display* display) { return XInternAtom(display, "RESOURCE_MANAGER", False); }

std::optional<std::string> readResources(Display* display) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::optional<std::string> resources;
    // The database is text of any length; ask for far more than any real one holds.
    constexpr long kLongWords = 1L << 20;
    // A missing property comes back with format 0 and leaves the result empty, while one that
    // exists without text gives an empty string. The destructor relies on this difference.
    if (XGetWindowProperty(display, DefaultRootWindow(display), resourceManagerAtom(display), 0, kLongWords,
                           False, XA_STRING, &type, &format, &count, &remaining, &data) == Success &&
        data != nullptr && format == 8) {
        resources = std::string(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return resources;
}

void writeResources(Display* display, const std::string& resources) {
    XChangeProperty(display, DefaultRootWindow(display), resourceManagerAtom(display), XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    // Waits until the server has handled the change, so a client that connects afterwards reads
    // the new text.
    XSync(display, False);
}

}  // namespace

X11ScreenResources::X11ScreenResources(const std::string& resources) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    _display = display;
    _previous = readResources(display);
    writeResources(display, resources);
}

X11ScreenResources::~X11ScreenResources() {
    if (_display == nullptr) {
        return;
    }
    Display* display = asDisplay(_display);
    if (_previous) {
        writeResources(display, *_previous);
    } else {
        // Writing an empty text instead would leave a property where the server had none.
        XDeleteProperty(display, DefaultRootWindow(display), resourceManagerAtom(display));
        XSync(display, False);
    }
    XCloseDisplay(display);
}

}  // namespace vemra::tallymark::testing
