// The Linux message box and question: GTK's, from the dialogs module.
#include "engine/platform/MessageBox.h"
#include "engine/platform/linux/GtkModule.h"
#include "engine/platform/linux/GtkModuleEntries.h"

namespace engine::detail {

void showPlatformMessageBox(const std::string& text, const std::string& title, MessageBoxKind kind) {
    // The symbol comes back as an untyped pointer, so the cast has to agree with the signature of
    // the module's entry point; the compiler cannot check it.
    auto* show = reinterpret_cast<GtkModuleShowMessageBox*>(gtkModuleSymbol(kGtkModuleShowMessageBox));
    if (show == nullptr) {
        writeMessageBoxToStandardError(text, title);
        return;
    }
    show(text, title, kind);
}

QuestionAnswer askPlatformQuestion(const Question& question) {
    auto* ask = reinterpret_cast<GtkModuleAskQuestion*>(gtkModuleSymbol(kGtkModuleAskQuestion));
    // Without the module the question goes to standard error with both answers named.
    if (ask == nullptr) {
        writeMessageBoxToStandardError(question.text + " (" + question.firstAnswer + " / " +
                                           question.secondAnswer +
                                           "; no answer could be given, so nothing is done)",
                                       question.title);
        // Reported as cancelled, so the caller never takes an unanswered question for either of
        // the two answers.
        return QuestionAnswer::cancelled;
    }
    return ask(question);
}

}  // namespace engine::detail
