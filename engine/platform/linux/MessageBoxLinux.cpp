#include <gtk/gtk.h>

#include "engine/platform/MessageBox.h"
#include "engine/platform/linux/GtkDialogs.h"

namespace engine::detail {

namespace {

// Lets GTK take the closed dialog off the screen before control returns.
void flushPendingGtkEvents() {
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
}

GtkMessageType messageType(MessageBoxKind kind) {
    switch (kind) {
        case MessageBoxKind::warning:
            return GTK_MESSAGE_WARNING;
        case MessageBoxKind::error:
            return GTK_MESSAGE_ERROR;
        case MessageBoxKind::question:
            return GTK_MESSAGE_QUESTION;
        case MessageBoxKind::information:
            break;
    }
    return GTK_MESSAGE_INFO;
}

}  // namespace

void showPlatformMessageBox(const std::string& text, const std::string& title, MessageBoxKind kind) {
    if (!startGtk()) {
        writeMessageBoxToStandardError(text, title);
        return;
    }
    // The text is an argument of a fixed "%s" format, never a format itself.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, messageType(kind), GTK_BUTTONS_OK,
                                               "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    const ProgramWindowForGtk owner;
    owner.ownDialog(dialog);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    flushPendingGtkEvents();
}

}  // namespace engine::detail
