#include "engine/platform/linux/DialogWindowHold.h"

#include <gdk/gdk.h>

#include "engine/platform/GLViewImpl.h"

// Last: Xlib's macros (None, Status, ...) would break the engine's headers.
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

namespace engine::detail {

namespace {

// GTK's loop watches GLFW's X connection through this source and hands its events to GLFW.
// The events may already sit in Xlib's queue, where polling the socket does not see them,
// so both steps ask Xlib, as GDK does for its own connection.
struct WindowEventSource {
    GSource source;
    GPollFD connection;
    Display* display;
    GLViewImpl* view;
};

Display* displayOf(GSource* source) { return reinterpret_cast<WindowEventSource*>(source)->display; }

gboolean eventsWaiting(GSource* source, gint* timeout) {
    *timeout = -1;
    return XPending(displayOf(source)) > 0 ? TRUE : FALSE;
}

gboolean eventsArrived(GSource* source) { return XPending(displayOf(source)) > 0 ? TRUE : FALSE; }

// The view is held, so GLFW's processing only answers other programs (the clipboard, drags)
// and notes redraws and pointer positions; the input it reads ends here. GLFW asks that events
// not be polled from its callbacks, and the dialog runs inside one (the click's or the drop's);
// its X11 processing takes each event off the queue before the event's callbacks run, so the
// event being handled outside is not touched, and a held view starts nothing that could.
gboolean handOverEvents(GSource* source, GSourceFunc, gpointer) {
    reinterpret_cast<WindowEventSource*>(source)->view->pollEvents();
    return G_SOURCE_CONTINUE;
}

GSourceFuncs windowEventFunctions = {eventsWaiting, eventsArrived, handOverEvents, nullptr, nullptr, nullptr};

}  // namespace

DialogWindowHold::DialogWindowHold() {
    GLViewImpl* view = GLViewImpl::current();
    GLFWwindow* window = view != nullptr ? view->window() : nullptr;
    Display* display = window != nullptr ? glfwGetX11Display() : nullptr;
    if (display == nullptr) {
        return;
    }
    _view = view;
    _view->retain();
    _display = display;
    _window = glfwGetX11Window(window);
    _view->holdInput();
    keepPicture();
    serveEventsFromGtkLoop();
}

DialogWindowHold::~DialogWindowHold() {
    if (_view == nullptr) {
        return;
    }
    if (_events != nullptr) {
        g_source_destroy(_events);
        g_source_unref(_events);
    }
    // Clicks made just before the dialog went may still be on their way; once the server has
    // answered, every one of them is in the queue and dropped with the rest.
    auto* display = static_cast<Display*>(_display);
    XSync(display, False);
    _view->pollEvents();
    forgetPicture();
    _view->releaseInput();
    _view->release();
}

// The window's picture becomes its background while the dialog is up: where the dialog
// uncovers the window, the X server itself paints the last frame back, with no frame drawn by
// the program while a dialog's loop runs inside one of its own frames.
void DialogWindowHold::keepPicture() {
    auto* display = static_cast<Display*>(_display);
    XWindowAttributes attributes{};
    // A window that is not on the screen has no picture to copy.
    if (XGetWindowAttributes(display, _window, &attributes) == 0 || attributes.map_state != IsViewable ||
        attributes.width <= 0 || attributes.height <= 0) {
        return;
    }
    const auto width = static_cast<unsigned>(attributes.width);
    const auto height = static_cast<unsigned>(attributes.height);
    const Pixmap picture =
        XCreatePixmap(display, _window, width, height, static_cast<unsigned>(attributes.depth));
    XGCValues values{};
    // No exposure events for the copy: GLFW would only have to pass them over.
    values.graphics_exposures = False;
    const GC context = XCreateGC(display, picture, GCGraphicsExposures, &values);
    XCopyArea(display, _window, picture, context, 0, 0, width, height, 0, 0);
    XFreeGC(display, context);
    XSetWindowBackgroundPixmap(display, _window, picture);
    // The window keeps the picture as long as it is its background.
    XFreePixmap(display, picture);
    // The dialog comes on GTK's own connection, whose requests the server may take first:
    // the copy must be made before then, or it holds the dialog's empty shadow.
    XSync(display, False);
    _pictureKept = true;
}

// The dialog is gone by now on GTK's own connection; the server must have taken it off the
// window, and painted what it uncovered, before the window stops having a background.
void DialogWindowHold::forgetPicture() {
    if (!_pictureKept) {
        return;
    }
    if (GdkDisplay* gtkDisplay = gdk_display_get_default()) {
        gdk_display_sync(gtkDisplay);
    }
    auto* display = static_cast<Display*>(_display);
    // As GLFW made the window: no background, so frames are never cleared by the server first.
    XSetWindowBackgroundPixmap(display, _window, None);
    XFlush(display);
}

void DialogWindowHold::serveEventsFromGtkLoop() {
    auto* display = static_cast<Display*>(_display);
    _events = g_source_new(&windowEventFunctions, sizeof(WindowEventSource));
    auto* source = reinterpret_cast<WindowEventSource*>(_events);
    source->display = display;
    source->view = _view;
    source->connection.fd = ConnectionNumber(display);
    source->connection.events = G_IO_IN;
    source->connection.revents = 0;
    g_source_add_poll(_events, &source->connection);
    g_source_set_can_recurse(_events, FALSE);
    g_source_attach(_events, nullptr);
}

}  // namespace engine::detail
