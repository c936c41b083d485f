/*
 * Acts as the source side of an XDND drag: it announces itself to the target window, reports a
 * position over its centre, waits for the status, sends the drop and hands over the file list when
 * asked. dropFilesOnWindow makes one DragSession per call on a shared connection, and drop()
 * drives the steps in protocol order, with waitFor() passing incoming events to a check for the
 * awaited reply. Two DragSource values make the source window vanish early, either right after the
 * position message or right after the list is handed over.
 */
#include "app/testing/X11DragSource.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cstdio>
#include <functional>

namespace vemra::tallymark::testing {

namespace {

constexpr long kXdndVersion = 5;

// One connection for every drag of the test process, never closed: the server then hands
// no later client the ids of closed source windows, so what the window sends to one of
// them always fails, and never reaches another client's window.
Display* dragConnection() {
    // A failed open is remembered too: later calls return null without another attempt.
    static Display* const display = XOpenDisplay(nullptr);
    return display;
}

// A file URI as file managers write it: every byte outside the unreserved set escaped.
std::string fileUri(const std::string& path) {
    std::string uri = "file://";
    for (const char c : path) {
        // A plain char may be signed, and a byte such as 0xC3 would then print as FFFFFFC3. As
        // unsigned, a space becomes %20 and the two UTF-8 bytes C3 A9 become %C3%A9.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '/' || byte == '-' || byte == '_' ||
                           byte == '.' || byte == '~';
        if (plain) {
            uri += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            uri += escaped;
        }
    }
    return uri;
}

// One drag from start to end. The list is appended to and the source window may be destroyed on
// the way, so a session serves a single drop() call.
class DragSession {
public:
    DragSession(Display* display, ::Window target, DragSource lifetime)
        : _display(display), _target(target), _lifetime(lifetime) {
        // Never mapped; it gives the target an address to reply to and owns the drag selection.
        _source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        _uriList = atom("text/uri-list");
        _selection = atom("XdndSelection");
    }

    std::string drop(const std::vector<std::string>& paths, std::chrono::milliseconds timeout) {
        _deadline = std::chrono::steady_clock::now() + timeout;
        for (const std::string& path : paths) {
            _list += fileUri(path) + "\r\n";
        }
        // The selection is claimed before the target hears of the drag, so a request for the list
        // finds its owner at whatever stage it comes.
        XSetSelectionOwner(_display, _selection, _source, CurrentTime);
        // The version travels in the top byte, 5 << 24 being 0x05000000. The low bit stays 0,
        // which says that the three type slots hold the full list.
        send("XdndEnter",
             {static_cast<long>(_source), kXdndVersion << 24, static_cast<long>(_uriList), 0, 0});
        const long centre = centreInRootCoordinates();
        const bool closesNow = _lifetime == DragSource::closesBeforeTheStatus;
        if (closesNow) {
            XGrabServer(_display);
        }
        send("XdndPosition",
             {static_cast<long>(_source), 0, centre, CurrentTime, static_cast<long>(atom("XdndActionCopy"))});
        if (closesNow) {
            closeSourceAndReleaseServer();
            return {};
        }
        bool accepted = false;
        if (!waitFor([&](const XEvent& event) {
                if (event.type != ClientMessage || event.xclient.window != _source ||
                    event.xclient.message_type != atom("XdndStatus")) {
                    return false;
                }
                accepted = (event.xclient.data.l[1] & 1) != 0;
                return true;
            })) {
            return "the window sent no XdndStatus";
        }
        if (!accepted) {
            return "the window refused the drop";
        }
        send("XdndDrop", {static_cast<long>(_source), 0, CurrentTime, 0, 0});
        // serve() answers unsuitable requests with a refusal and returns false, so the wait goes
        // on until the uri list itself is requested.
        if (!waitFor([&](const XEvent& event) { return event.type == SelectionRequest && serve(event); })) {
            return "the window never asked for the dropped list";
        }
        return {};
    }

private:
    Atom atom(const char* name) const { return XInternAtom(_display, name, False); }

    long centreInRootCoordinates() const {
        XWindowAttributes attributes{};
        XGetWindowAttributes(_display, _target, &attributes);
        int x = 0;
        int y = 0;
        ::Window child = 0;
        XTranslateCoordinates(_display, _target, DefaultRootWindow(_display), attributes.width / 2,
                              attributes.height / 2, &x, &y, &child);
        // XDND packs x into the upper and y into the lower 16 bits. An 800x600 window at (100, 50)
        // has its centre at (500, 350), which gives 500 * 65536 + 350 = 32768350.
        return (static_cast<long>(x) << 16) | static_cast<long>(y);
    }

    void send(const char* type, std::initializer_list<long> data) const {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = _target;
        event.xclient.message_type = atom(type);
        event.xclient.format = 32;
        int index = 0;
        for (const long value : data) {
            // A format 32 client message has room for five longs, so data must not hold more.
            event.xclient.data.l[index++] = value;
        }
        XSendEvent(_display, _target, False, NoEventMask, &event);
        XFlush(_display);
    }

    bool serve(const XEvent& event) const {
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // None means refusal and stays unless the request is for this source's uri list.
        reply.xselection.property = None;
        const bool wanted =
            request.owner == _source && request.selection == _selection && request.target == _uriList;
        const bool closesNow = wanted && _lifetime == DragSource::closesBeforeTheFinish;
        // The grab precedes the property write, so the target cannot act on the list while the
        // source still exists.
        if (closesNow) {
            XGrabServer(_display);
        }
        if (wanted) {
            XChangeProperty(_display, request.requestor, request.property, _uriList, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(_list.data()),
                            static_cast<int>(_list.size()));
            reply.xselection.property = request.property;
        }
        XSendEvent(_display, request.requestor, False, NoEventMask, &reply);
        if (closesNow) {
            closeSourceAndReleaseServer();
        }
        XFlush(_display);
        return wanted;
    }

    // Under the grab the window cannot answer before the source is gone.
    void closeSourceAndReleaseServer() const {
        XDestroyWindow(_display, _source);
        XUngrabServer(_display);
        // The round trip ensures the server has carried out the destruction before the caller goes
        // on.
        XSync(_display, False);
    }

    bool waitFor(const std::function<bool(const XEvent&)>& wanted) const {
        while (std::chrono::steady_clock::now() < _deadline) {
            // Events that Xlib has already read would go unnoticed by poll, so they are handled
            // first. Those the check rejects are discarded.
            while (XPending(_display) > 0) {
                XEvent event;
                XNextEvent(_display, &event);
                if (wanted(event)) {
                    return true;
                }
            }
            pollfd ready{ConnectionNumber(_display), POLLIN, 0};
            poll(&ready, 1, 20);
        }
        return false;
    }

    Display* _display;
    ::Window _target;
    DragSource _lifetime;
    ::Window _source = 0;
    Atom _uriList = 0;
    Atom _selection = 0;
    std::string _list;
    // Set once per drop and shared by both waits, so the timeout covers the whole exchange and not
    // each reply.
    std::chrono::steady_clock::time_point _deadline;
};

}  // namespace

std::string dropFilesOnWindow(unsigned long window, const std::vector<std::string>& paths,
                              std::chrono::milliseconds timeout, DragSource source) {
    Display* display = dragConnection();
    if (display == nullptr) {
        return "no X display";
    }
    DragSession session(display, static_cast<::Window>(window), source);
    return session.drop(paths, timeout);
}

}  // namespace vemra::tallymark::testing
