// The entry points of the message box and the question in the GTK dialogs module.
#include "engine/platform/MessageBox.h"
#include "engine/platform/linux/GtkModuleEntries.h"

extern "C" void pointbridge_gtk_show_message_box(const std::string& text, const std::string& title,
                                                 engine::MessageBoxKind kind) {
    engine::detail::showPlatformMessageBox(text, title, kind);
}

extern "C" engine::QuestionAnswer pointbridge_gtk_ask_question(const engine::Question& question) {
    return engine::detail::askPlatformQuestion(question);
}
