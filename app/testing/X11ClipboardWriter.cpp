/*
 * Starts xclip to own the clipboard, feeds it the text through its standard input and then watches
 * the server until the owner changes. A separate display connection, open just during the
 * constructor, does the watching. The destructor ends the process and reaps it.
 */
#include "app/testing/X11ClipboardWriter.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace vemra::tallymark::testing {

namespace {

constexpr auto kTimeout = std::chrono::seconds(10);

// The clipboard's owner as the server sees it; None when nobody owns it.
::Window clipboardOwner(Display* display) {
    return XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
}

}  // namespace

XclipClipboardOwner::XclipClipboardOwner(const std::string& bytes, const char* target) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    // Remembered so that an earlier owner is not mistaken for the new xclip.
    const ::Window before = clipboardOwner(display);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        XCloseDisplay(display);
        return;
    }
    _pid = fork();
    if (_pid == 0) {
        dup2(pipeEnds[0], STDIN_FILENO);
        close(pipeEnds[0]);
        // With its own copy of the write end open, xclip would never see its input end.
        close(pipeEnds[1]);
        // In the foreground, so that the test can end it.
        execlp("xclip", "xclip", "-selection", "clipboard", "-target", target, "-in", "-quiet",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[0]);
    std::size_t written = 0;
    while (_pid > 0 && written < bytes.size()) {
        const ssize_t count = write(pipeEnds[1], bytes.data() + written, bytes.size() - written);
        if (count <= 0) {
            break;
        }
        written += static_cast<std::size_t>(count);
    }
    // End of file tells xclip that the text is complete, so the wait for ownership has to come
    // after it.
    close(pipeEnds[1]);
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (_pid > 0 && std::chrono::steady_clock::now() < deadline) {
        const ::Window owner = clipboardOwner(display);
        if (owner != None && owner != before) {
            _owns = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XCloseDisplay(display);
}

XclipClipboardOwner::~XclipClipboardOwner() {
    // An id of 0 or -1 must not reach kill, which would signal a whole set of processes.
    if (_pid <= 0) {
        return;
    }
    kill(_pid, SIGTERM);
    int status = 0;
    waitpid(_pid, &status, 0);
}

}  // namespace vemra::tallymark::testing
