#include "app/platform/linux/FileChooserLinux.h"

#include <stdexcept>

#include "engine/platform/linux/GtkModule.h"
#include "engine/platform/linux/GtkModuleEntries.h"

namespace vemra::tallymark::platform::x11 {

// The dialog itself runs in the GTK dialogs module (GtkFileChooserDialog.cpp), which its first
// use loads.
std::string FileChooserLinux::chooseFile() {
    auto* choose = reinterpret_cast<engine::detail::GtkModuleChooseFile*>(
        engine::detail::gtkModuleSymbol(engine::detail::kGtkModuleChooseFile));
    if (choose == nullptr) {
        throw std::runtime_error("The file dialog cannot be shown: the GTK dialogs module cannot be loaded.");
    }
    std::string path;
    std::string error;
    if (!choose(path, error)) {
        throw std::runtime_error(error);
    }
    return path;
}

}  // namespace vemra::tallymark::platform::x11
