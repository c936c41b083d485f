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

// GTK packs the buttons in the order added, so the safe answer stands first; as the default
// it has the focus, and Return picks it. Escape and the window's close button end the dialog
// with GTK's own delete reply, which cancels.
QuestionAnswer askPlatformQuestion(const Question& question) {
    if (!startGtk()) {
        writeMessageBoxToStandardError(question.text + " (" + question.firstAnswer + " / " +
                                           question.secondAnswer +
                                           "; no answer could be given, so nothing is done)",
                                       question.title);
        return QuestionAnswer::cancelled;
    }
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_NONE, "%s", question.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), question.title.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    GtkWidget* safe =
        gtk_dialog_add_button(GTK_DIALOG(dialog), question.firstAnswer.c_str(), kFirstAnswerReply);
    gtk_dialog_add_button(GTK_DIALOG(dialog), question.secondAnswer.c_str(), kSecondAnswerReply);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), kFirstAnswerReply);
    gtk_widget_grab_focus(safe);
    const ProgramWindowForGtk owner;
    owner.ownDialog(dialog);
    const gint reply = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    flushPendingGtkEvents();
    return answerForReply(reply);
}

}  // namespace engine::detail
