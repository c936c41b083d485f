// The Linux message box: GTK's, from the dialogs module.
#include "engine/platform/MessageBox.h"
#include "engine/platform/linux/GtkModule.h"
#include "engine/platform/linux/GtkModuleEntries.h"

namespace engine::detail {

void showPlatformMessageBox(const std::string& text, const std::string& title, MessageBoxKind kind) {
    auto* show = reinterpret_cast<GtkModuleShowMessageBox*>(gtkModuleSymbol(kGtkModuleShowMessageBox));
    if (show == nullptr) {
        writeMessageBoxToStandardError(text, title);
        return;
    }
    show(text, title, kind);
}

}  // namespace engine::detail
