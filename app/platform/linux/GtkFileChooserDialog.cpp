// The open-file dialog's half in the GTK dialogs module (engine/platform/linux/GtkModule.h).
#include <gtk/gtk.h>

#include <memory>
#include <stdexcept>

#include "app/platform/linux/FileChooserLinux.h"
#include "engine/platform/linux/GtkDialogs.h"
#include "engine/platform/linux/GtkModuleEntries.h"

namespace vemra::tallymark::platform::x11 {

namespace {

struct Answer {
    bool received = false;
    int response = GTK_RESPONSE_NONE;
};

void onResponse(GtkNativeDialog*, int response, gpointer data) {
    auto* answer = static_cast<Answer*>(data);
    answer->received = true;
    answer->response = response;
}

void addFilters(GtkFileChooser* chooser) {
    for (const FileFilter& filter : kOpenFileFilters) {
        GtkFileFilter* gtkFilter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtkFilter, std::string(filter.displayName).c_str());
        for (const std::string& pattern : gtkPatternsFor(filter)) {
            gtk_file_filter_add_pattern(gtkFilter, pattern.c_str());
        }
        // The chooser takes the floating reference.
        gtk_file_chooser_add_filter(chooser, gtkFilter);
    }
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    gtk_file_chooser_set_filter(chooser, GTK_FILE_FILTER(filters->data));
    g_slist_free(filters);
}

// GtkFileChooserNative only takes a GtkWindow as its parent, and the program's window is a
// GLFW one; GTK's own dialog, once shown, is therefore tied to that window directly. A portal
// dialog runs in another process and is not found here.
void tieShownDialogToProgramWindow(const engine::detail::ProgramWindowForGtk& owner) {
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        GtkWidget* widget = GTK_WIDGET(item->data);
        if (GTK_IS_FILE_CHOOSER_DIALOG(widget) && gtk_widget_get_visible(widget)) {
            owner.ownDialog(widget);
        }
    }
    g_list_free(windows);
}

void flushPendingGtkEvents() {
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
}

struct UnrefDeleter {
    void operator()(GtkFileChooserNative* dialog) const { g_object_unref(dialog); }
};

std::string chosenPath(GtkFileChooser* chooser) {
    // The bytes the file system uses, which the parsers open as they are; UTF-8 on any
    // ordinary Linux system.
    gchar* name = gtk_file_chooser_get_filename(chooser);
    if (name == nullptr) {
        gchar* uri = gtk_file_chooser_get_uri(chooser);
        const std::string shown = uri != nullptr ? uri : "";
        g_free(uri);
        throw std::runtime_error("The chosen file '" + shown + "' is not on a local disk.");
    }
    std::string path = name;
    g_free(name);
    return path;
}

// The open-file dialog as the module runs it; errors are thrown as runtime errors.
std::string chooseFileWithGtk() {
    if (!engine::detail::startGtk()) {
        throw std::runtime_error("The file dialog cannot be shown: GTK cannot open the display.");
    }
    const std::unique_ptr<GtkFileChooserNative, UnrefDeleter> dialog(
        gtk_file_chooser_native_new("Open", nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
    gtk_file_chooser_set_local_only(chooser, TRUE);
    addFilters(chooser);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);

    Answer answer;
    const gulong handler = g_signal_connect(dialog.get(), "response", G_CALLBACK(onResponse), &answer);
    const engine::detail::ProgramWindowForGtk owner;
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog.get()));
    tieShownDialogToProgramWindow(owner);
    while (!answer.received) {
        gtk_main_iteration();
    }
    g_signal_handler_disconnect(dialog.get(), handler);

    std::string path;
    if (answer.response == GTK_RESPONSE_ACCEPT) {
        path = chosenPath(chooser);
    }
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog.get()));
    flushPendingGtkEvents();
    return path;
}

}  // namespace

}  // namespace vemra::tallymark::platform::x11

extern "C" bool pointbridge_gtk_choose_file(std::string& path, std::string& error) {
    try {
        path = vemra::tallymark::platform::x11::chooseFileWithGtk();
        return true;
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}
