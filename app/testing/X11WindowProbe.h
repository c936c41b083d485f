// A small X client for display tests: finds a top-level window by its title on its own
// connection, reads its size and asks it to close the way a window manager would.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vemra::tallymark::testing {

struct ProbedWindow {
    unsigned long id = 0;
    int width = 0;
    int height = 0;
};

class X11WindowProbe {
public:
    X11WindowProbe();
    ~X11WindowProbe();
    X11WindowProbe(const X11WindowProbe&) = delete;
    X11WindowProbe& operator=(const X11WindowProbe&) = delete;

    bool connected() const { return _display != nullptr; }

    // Polls the window tree until a window with exactly this title, owned by the process
    // (its _NET_WM_PID), appears or time runs out. Tests running side by side on one display
    // thus never take each other's windows.
    std::optional<ProbedWindow> waitForWindow(const std::string& title, long processId,
                                              std::chrono::milliseconds timeout);

    // The window's pixel at (x, y) from the top left as 0xRRGGBB; empty when it cannot be read.
    // Only what lies on the screen can be read, unless the window draws off screen (below).
    std::optional<unsigned long> pixel(const ProbedWindow& window, int x, int y);

    // Has the X server draw the window into a pixmap of its own (Composite's automatic
    // redirection; the screen still shows it), so that pixel() reads it whole even where it
    // reaches past the screen's edges. False when the server has no Composite extension.
    bool drawOffScreen(const ProbedWindow& window);

    // The class name of the window's WM_CLASS, by which desktop entries find it; empty when it
    // has none.
    std::string windowClass(const ProbedWindow& window);

    // One row of the window's pixels, left to right, as 0xRRGGBB; empty when it cannot be read.
    std::vector<unsigned long> pixelRow(const ProbedWindow& window, int y);

    // Sends WM_PROTOCOLS / WM_DELETE_WINDOW, the close request of the window's close button.
    void requestClose(const ProbedWindow& window);

    // A pointer move to (x, y) in the window and a left click there, sent to the window itself.
    void sendLeftClick(const ProbedWindow& window, int x, int y);

    // Resizes the window as a window manager would.
    void resize(const ProbedWindow& window, int width, int height);

private:
    // The Xlib Display, kept opaque so that Xlib's macros stay out of the tests.
    void* _display = nullptr;
    unsigned long _offScreenWindow = 0;
};

}  // namespace vemra::tallymark::testing
