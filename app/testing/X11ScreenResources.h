// Sets the X server's resource database (the root window's RESOURCE_MANAGER, which xrdb
// writes and toolkits read at connection time, Xft.dpi among them) for as long as it lives,
// and puts the previous one back when it goes.
#pragma once

#include <optional>
#include <string>

namespace vemra::tallymark::testing {

class X11ScreenResources {
public:
    // `resources` in xrdb's format, one "name: value" line each.
    explicit X11ScreenResources(const std::string& resources);
    ~X11ScreenResources();
    X11ScreenResources(const X11ScreenResources&) = delete;
    X11ScreenResources& operator=(const X11ScreenResources&) = delete;

    bool applied() const { return _display != nullptr; }

private:
    // The Xlib Display, kept opaque so that Xlib's macros stay out of the tests. Its connection
    // stays open: Xvfb forgets the root window's properties when its last client leaves.
    void* _display = nullptr;
    // Empty when the server had no resource database.
    std::optional<std::string> _previous;
};

}  // namespace vemra::tallymark::testing
