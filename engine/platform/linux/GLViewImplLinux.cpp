#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include <cstdint>
#include <string>

#include "engine/platform/GLViewImplPlatform.h"
#include "engine/platform/Log.h"

namespace engine::detail {

namespace {

// The handler that was in place before ours, for every error that is not ours to pass over.
XErrorHandler handlerBehindOurs = nullptr;
// GLFW's connection, noted outside the handler: asking GLFW for it there would report an
// error of its own once GLFW has shut down.
Display* windowConnection = nullptr;

std::string requestName(Display* display, unsigned char requestCode) {
    const std::string code = std::to_string(requestCode);
    char name[128] = {};
    XGetErrorDatabaseText(display, "XRequest", code.c_str(), code.c_str(), name, sizeof name);
    return name;
}

// Xlib's default handler ends the process on any error. A request naming a window another
// program has closed since (a drag source that went away, a clipboard requestor that gave
// up) fails with BadWindow; on the window's own connection that is no reason to stop.
int handleXError(Display* display, XErrorEvent* error) {
    // A handler behind ours that hands errors back to its predecessor would call us again.
    static bool handling = false;
    if (handling) {
        return 0;
    }
    if (error->error_code == BadWindow && display == windowConnection) {
        char reason[256] = {};
        XGetErrorText(display, error->error_code, reason, sizeof reason);
        writeLog("Ignoring a request about a window that is gone: %s on window 0x%lx failed with %s",
                 requestName(display, error->request_code).c_str(), error->resourceid, reason);
        return 0;
    }
    if (handlerBehindOurs == nullptr) {
        return 0;
    }
    handling = true;
    const int result = handlerBehindOurs(display, error);
    handling = false;
    return result;
}

}  // namespace

// An X11 window is an integer id; it travels as a pointer-sized value.
void* nativeWindowHandle(GLFWwindow* window) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the handle is never dereferenced.
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(glfwGetX11Window(window)));
}

OpenGLProc openGLProcAddress(const char* name) { return glfwGetProcAddress(name); }

// GTK puts its own handler in front when it opens its display, and that one drops every
// error of another connection without a word; taking the front place back keeps those
// errors in the log.
void keepRunningWhenWindowsVanish() {
    windowConnection = glfwGetX11Display();
    const XErrorHandler previous = XSetErrorHandler(handleXError);
    if (previous != handleXError) {
        handlerBehindOurs = previous;
    }
}

}  // namespace engine::detail
