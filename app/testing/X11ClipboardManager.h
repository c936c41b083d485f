// A small clipboard manager for tests, on its own X connection and thread. It owns the
// CLIPBOARD_MANAGER selection; when a leaving program asks it to SAVE_TARGETS, it takes the
// clipboard's UTF-8 text, becomes the clipboard's owner and serves that text from then on.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vemra::tallymark::testing {

class X11ClipboardManager {
public:
    X11ClipboardManager();
    ~X11ClipboardManager();
    X11ClipboardManager(const X11ClipboardManager&) = delete;
    X11ClipboardManager& operator=(const X11ClipboardManager&) = delete;

    // False when there is no display or another manager runs.
    bool running() const { return _running; }

    // The text taken over from a leaving program, once it has been.
    std::optional<std::string> savedText() const;

private:
    struct Connection;
    void run(Connection* connection);

    bool _running = false;
    std::atomic<bool> _stop{false};
    mutable std::mutex _mutex;
    std::optional<std::string> _saved;
    std::thread _thread;
};

}  // namespace vemra::tallymark::testing
