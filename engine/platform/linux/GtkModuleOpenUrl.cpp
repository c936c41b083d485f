// Opening URLs through GIO, in the GTK dialogs module.
#include <gio/gio.h>

#include "engine/platform/linux/GtkModuleEntries.h"

extern "C" bool pointbridge_gtk_open_url(const std::string& url, std::string& reason) {
    GError* error = nullptr;
    const bool opened = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error) != FALSE;
    if (!opened) {
        // GLib allocates the error on failure, and its message is copied into reason before the
        // error is freed below.
        reason = error != nullptr ? error->message : "no handler for the URL";
    }
    if (error != nullptr) {
        g_error_free(error);
    }
    return opened;
}
