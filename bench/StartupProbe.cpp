// Measures a windowed program from the outside on the current X display: the time from exec
// to the first picture presented in its 900 x 480 window (the first damage X reports for it),
// its resident size at that moment, and the processor time it takes at rest afterwards.
// Usage: startup_probe EXECUTABLE [REST_SECONDS]. Prints one line of key=value figures.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Starts a program as a child and watches the X server for its window, recognised only by this
// exact size at creation. The first damage on that window stops the start-up clock; memory is then
// read from /proc, and processor ticks are sampled before and after a rest period. Finally the
// window is asked to close and the child's exit status is collected. The event selection must
// reach the server before the fork, or the window's creation could be missed.
constexpr int kWidth = 900;
constexpr int kHeight = 480;
// Counted from just before the fork, so it covers loading, window creation and the first picture
// together.
constexpr auto kStartTimeout = std::chrono::seconds(30);
// The start-up frames (expose, focus, the first scene) are over well within this.
constexpr auto kSettle = std::chrono::seconds(2);

// Windows come and go (GLFW's helper window among them); errors about them are not ours.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// The kernel gives this figure in kB. The result is -1 if the file cannot be read or has no such
// line, as when the process has already ended.
long residentKibibytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// User plus system time in clock ticks, fields 14 and 15 of /proc/PID/stat.
long processorTicks(pid_t pid) {
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces; the fields count from after it.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    // Skips the parenthesis and the space after it, so the first word read is field 3, the process
    // state; that is why the index starts at 3.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long user = 0;
    long system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) {
            user = std::strtol(field.c_str(), nullptr, 10);
        } else if (index == 15) {
            system = std::strtol(field.c_str(), nullptr, 10);
            break;
        }
    }
    return user + system;
}

// XPending is asked first because events may already sit in Xlib's queue, where polling the socket
// would not show them. The time left is worked out again on each pass, so an early return from
// poll neither ends the wait nor extends it.
bool waitForEvent(Display* display, Clock::time_point deadline) {
    while (XPending(display) == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(left.count()));
    }
    return true;
}

// Sends the message a window manager sends for its close button, so the program can shut down by
// its own path and return a real exit status.
void requestClose(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// Returns the exit code, or -1 if the child died from a signal or had to be killed after ten
// seconds. In each case the child is reaped, so no zombie stays behind.
int endChild(pid_t pid) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Exits with 2 for bad usage or an unusable display, 1 if no picture came or the program did not
// end with 0, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: startup_probe EXECUTABLE [REST_SECONDS]\n", stderr);
        return 2;
    }
    const double restSeconds = argc > 2 ? std::strtod(argv[2], nullptr) : 10.0;
    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0;
    int damageError = 0;
    if (display == nullptr || XDamageQueryExtension(display, &damageEvent, &damageError) == 0) {
        std::fputs("startup_probe: needs an X display with the DAMAGE extension\n", stderr);
        return 2;
    }
    // Xlib's default handler would end the probe on an error about a window that has just
    // vanished.
    XSetErrorHandler(&ignoreErrors);
    // Selecting this on the root window reports new top-level windows. XSync waits until the
    // server has handled the request, so it is in force before the child exists.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto execAt = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        std::perror("startup_probe: exec");
        // _exit skips the exit handlers and stdio buffers copied from the parent, which must not
        // run or be flushed twice.
        _exit(127);
    }

    std::optional<Window> window;
    std::optional<Clock::time_point> presentedAt;
    const auto deadline = execAt + kStartTimeout;
    while (!presentedAt && waitForEvent(display, deadline)) {
        XEvent event;
        XNextEvent(display, &event);
        // Damage is requested as soon as the window is created. If another window of the same size
        // appears, it replaces the earlier one as the window being watched.
        if (event.type == CreateNotify && event.xcreatewindow.width == kWidth &&
            event.xcreatewindow.height == kHeight) {
            window = event.xcreatewindow.window;
            XDamageCreate(display, *window, XDamageReportNonEmpty);
            XFlush(display);
        } else if (event.type == damageEvent + XDamageNotify && window &&
                   reinterpret_cast<XDamageNotifyEvent&>(event).drawable == *window) {
            presentedAt = Clock::now();
        }
    }
    if (!presentedAt) {
        std::fprintf(stderr, "startup_probe: %s presented no picture in its window\n", argv[1]);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return 1;
    }
    // Read before the settling pause, so it shows the memory in use at the first picture.
    const long startupRss = residentKibibytes(pid);
    const double startupMs = std::chrono::duration<double, std::milli>(*presentedAt - execAt).count();

    std::this_thread::sleep_for(kSettle);
    const long ticksBefore = processorTicks(pid);
    const auto restStart = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(restSeconds));
    const long ticksAfter = processorTicks(pid);
    const double restWall = std::chrono::duration<double>(Clock::now() - restStart).count();
    // Ticks become seconds, then a share of the measured rest time, because a sleep can overrun.
    // At 100 ticks per second, 5 ticks over 10 seconds give 0.5 percent.
    const double restCpuPercent = 100.0 * static_cast<double>(ticksAfter - ticksBefore) /
                                  static_cast<double>(sysconf(_SC_CLK_TCK)) / restWall;
    const long restRss = residentKibibytes(pid);

    requestClose(display, *window);
    const int exitStatus = endChild(pid);
    XCloseDisplay(display);
    std::printf("startup_ms=%.1f startup_rss_kib=%ld rest_cpu_percent=%.3f rest_rss_kib=%ld exit=%d\n",
                startupMs, startupRss, restCpuPercent, restRss, exitStatus);
    return exitStatus == 0 ? 0 : 1;
}
