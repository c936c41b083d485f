// What a GTK dialog's loop owes the program's window while it runs, as a Windows dialog owned
// by the window gives it: the window's input is dropped, not left queued for after the dialog;
// its picture stays drawn; and other programs' clipboard requests, which only the window's
// event processing answers, are answered at once rather than when the dialog closes.
#pragma once

#include <glib.h>

namespace engine {
class GLViewImpl;
}

namespace engine::detail {

// Holds the current view's window for its lifetime; does nothing when no window is open. Made
// before the dialog is shown and ended after it is gone, on the thread that runs GTK's loop.
class DialogWindowHold {
public:
    DialogWindowHold();
    ~DialogWindowHold();
    DialogWindowHold(const DialogWindowHold&) = delete;
    DialogWindowHold& operator=(const DialogWindowHold&) = delete;

private:
    void keepPicture();
    void forgetPicture();
    void serveEventsFromGtkLoop();

    GLViewImpl* _view = nullptr;
    // The window's X connection and window, as GLFW opened them; opaque to keep Xlib's
    // macros out of this header.
    void* _display = nullptr;
    unsigned long _window = 0;
    bool _pictureKept = false;
    GSource* _events = nullptr;
};

}  // namespace engine::detail
