/*
 * Plays the desktop's clipboard manager, so that a program's text can outlive it. The constructor
 * claims the manager role and hands the connection to a thread, whose run() loop answers events
 * until the destructor sets _stop and joins. A save takes two events: the SAVE_TARGETS request
 * triggers a conversion of the clipboard, and the notification that follows brings the text, which
 * is stored and served onward. The thread shares _saved with callers under _mutex, and _stop as an
 * atomic.
 */
#include "app/testing/X11ClipboardManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <memory>
#include <vector>

namespace vemra::tallymark::testing {

// The X side's state, used by the constructor until the thread starts and by that thread alone
// afterwards, so Xlib calls on this display need no locking.
struct X11ClipboardManager::Connection {
    Display* display = nullptr;
    ::Window window = 0;
    Atom clipboard = 0;
    Atom manager = 0;
    Atom saveTargets = 0;
    Atom targets = 0;
    Atom utf8 = 0;
    Atom transfer = 0;
    // The SAVE_TARGETS request being answered while the clipboard's text is fetched.
    std::optional<XSelectionRequestEvent> pendingSave;
    std::string text;

    ~Connection() {
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }

    // Answers a selection request; a property of None tells the requestor that the conversion was
    // refused.
    void notify(const XSelectionRequestEvent& request, Atom property) const {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.property = property;
        reply.xselection.time = request.time;
        XSendEvent(display, request.requestor, False, 0, &reply);
        XFlush(display);
    }

    void serveClipboard(const XSelectionRequestEvent& request) const {
        // Older clients may leave the property empty; the convention is then to use the target
        // atom as the property name.
        const Atom property = request.property != None ? request.property : request.target;
        if (request.target == utf8) {
            XChangeProperty(display, request.requestor, property, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
            notify(request, property);
        } else if (request.target == targets) {
            const Atom offered[] = {targets, utf8};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
            notify(request, property);
        } else {
            notify(request, None);
        }
    }

    std::optional<std::string> readTransfer() const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // The length counts 4-byte units, so 1 << 24 asks for up to 64 MiB. Passing True deletes
        // the property once it has been read in full, which leaves it free for the next transfer.
        // Another type, such as INCR for a transfer in pieces, yields nothing.
        if (XGetWindowProperty(display, window, transfer, 0, 1 << 24, True, AnyPropertyType, &type, &format,
                               &count, &after, &data) != Success ||
            type != utf8) {
            if (data != nullptr) {
                XFree(data);
            }
            return std::nullopt;
        }
        std::string taken(reinterpret_cast<const char*>(data), count);
        XFree(data);
        return taken;
    }
};

X11ClipboardManager::X11ClipboardManager() {
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(nullptr);
    if (connection->display == nullptr) {
        return;
    }
    Display* display = connection->display;
    connection->window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    connection->clipboard = XInternAtom(display, "CLIPBOARD", False);
    connection->manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
    connection->saveTargets = XInternAtom(display, "SAVE_TARGETS", False);
    connection->targets = XInternAtom(display, "TARGETS", False);
    connection->utf8 = XInternAtom(display, "UTF8_STRING", False);
    connection->transfer = XInternAtom(display, "POINTBRIDGE_TEST_TRANSFER", False);
    // An early return here or below lets the unique_ptr close the connection and leaves _running
    // false, so a manager already on the display keeps its role.
    if (XGetSelectionOwner(display, connection->manager) != None) {
        return;
    }
    XSetSelectionOwner(display, connection->manager, connection->window, CurrentTime);
    if (XGetSelectionOwner(display, connection->manager) != connection->window) {
        return;
    }
    XSync(display, False);
    _running = true;
    _thread = std::thread([this, owned = connection.release()] {
        run(owned);
        delete owned;
    });
}

X11ClipboardManager::~X11ClipboardManager() {
    _stop = true;
    if (_thread.joinable()) {
        _thread.join();
    }
}

std::optional<std::string> X11ClipboardManager::savedText() const {
    const std::lock_guard lock(_mutex);
    return _saved;
}

void X11ClipboardManager::run(Connection* c) {
    while (!_stop) {
        // Events may already sit in Xlib's own queue, where poll on the socket would not notice
        // them, so the queue is emptied first.
        while (XPending(c->display) > 0) {
            XEvent event;
            XNextEvent(c->display, &event);
            if (event.type == SelectionRequest) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                if (request.selection == c->manager && request.target == c->saveTargets) {
                    // Ask the leaving owner for its text; the answer completes the save.
                    c->pendingSave = request;
                    XConvertSelection(c->display, c->clipboard, c->utf8, c->transfer, c->window, CurrentTime);
                    XFlush(c->display);
                } else if (request.selection == c->clipboard) {
                    c->serveClipboard(request);
                } else {
                    c->notify(request, None);
                }
            } else if (event.type == SelectionNotify && c->pendingSave &&
                       event.xselection.selection == c->clipboard) {
                if (std::optional<std::string> taken = c->readTransfer()) {
                    c->text = *taken;
                    // Ownership moves before the reply below goes out: the leaving program may
                    // exit as soon as it is answered, and the clipboard must have its new owner by
                    // then.
                    XSetSelectionOwner(c->display, c->clipboard, c->window, CurrentTime);
                    const std::lock_guard lock(_mutex);
                    _saved = std::move(taken);
                }
                c->notify(*c->pendingSave, c->pendingSave->property);
                c->pendingSave.reset();
            }
        }
        pollfd ready{ConnectionNumber(c->display), POLLIN, 0};
        // The 20 ms limit bounds how long a quiet connection can delay noticing _stop.
        poll(&ready, 1, 20);
    }
}

}  // namespace vemra::tallymark::testing
