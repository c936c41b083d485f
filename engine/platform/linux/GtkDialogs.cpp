/*
 * Starts GTK and ties its dialogs to the program's X11 window by wrapping that window's id in a
 * GdkWindow. startGtk comes first, because the wrapper is built on GDK's default display. Without
 * a wrapped window ownDialog does nothing.
 */
#include "engine/platform/linux/GtkDialogs.h"

#include <cstdint>

#include "engine/platform/GLViewImpl.h"

// Last: Xlib's macros (None, Status, ...) would break the engine's headers.
#include <gdk/gdkx.h>

namespace engine::detail {

bool startGtk() {
    static const bool ready = [] {
        // Only has an effect before GTK is initialized.
        gtk_disable_setlocale();
        return gtk_init_check(nullptr, nullptr) == TRUE;
    }();
    return ready;
}

ProgramWindowForGtk::ProgramWindowForGtk() {
    GLViewImpl* view = GLViewImpl::current();
    void* native = view != nullptr ? view->nativeWindow() : nullptr;
    GdkDisplay* display = gdk_display_get_default();
    if (native == nullptr || display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return;
    }
    const auto xid = static_cast<Window>(reinterpret_cast<std::uintptr_t>(native));
    // The reference obtained here is released in the destructor.
    _window = gdk_x11_window_foreign_new_for_display(display, xid);
}

ProgramWindowForGtk::~ProgramWindowForGtk() {
    if (_window != nullptr) {
        g_object_unref(_window);
    }
}

void ProgramWindowForGtk::ownDialog(GtkWidget* dialog) const {
    if (_window == nullptr) {
        return;
    }
    // Realizing creates the dialog's GdkWindow, which the transient hint is set on.
    gtk_widget_realize(dialog);
    if (GdkWindow* dialogWindow = gtk_widget_get_window(dialog)) {
        gdk_window_set_transient_for(dialogWindow, _window);
    }
}

}  // namespace engine::detail
