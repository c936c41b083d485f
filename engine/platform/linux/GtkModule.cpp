#include "engine/platform/linux/GtkModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "engine/platform/GLViewImpl.h"
#include "engine/platform/Log.h"
#include "engine/platform/MessageBox.h"

namespace engine::detail {

// The engine functions the module calls in the program. A program takes from the engine's
// libraries only what it uses itself; naming them here, beside the loader, makes every
// program that can load the module carry them.
struct ProgramFunctionsForGtkModule {
    GLViewImpl* (*currentView)();
    void (*writeMessageBoxToStandardError)(const std::string& text, const std::string& title);
};
extern const ProgramFunctionsForGtkModule programFunctionsForGtkModule;
const ProgramFunctionsForGtkModule programFunctionsForGtkModule{&GLViewImpl::current,
                                                                &writeMessageBoxToStandardError};

namespace {

std::filesystem::path programDirectory() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

void* loadGtkModule() {
    std::string reasons;
    for (const std::string& candidate : gtkModuleCandidates()) {
        std::error_code error;
        if (!std::filesystem::exists(candidate, error)) {
            continue;
        }
        // Every symbol is bound now, so a module that does not fit the program fails here, with
        // a reason, rather than in the middle of a dialog.
        if (void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            return module;
        }
        const char* reason = dlerror();
        reasons += " " + candidate + ": " + (reason != nullptr ? reason : "unknown error") + ";";
    }
    if (reasons.empty()) {
        reasons = " it is in none of";
        for (const std::string& candidate : gtkModuleCandidates()) {
            reasons += " " + candidate;
        }
    }
    writeLog("The GTK dialogs cannot be loaded:%s", reasons.c_str());
    return nullptr;
}

}  // namespace

std::vector<std::string> gtkModuleCandidates() {
    std::vector<std::string> candidates;
    const std::filesystem::path directory = programDirectory();
    if (!directory.empty()) {
        candidates.push_back((directory / POINTBRIDGE_GTK_MODULE_FROM_PROGRAM).lexically_normal().string());
    }
    candidates.emplace_back(POINTBRIDGE_GTK_MODULE_IN_BUILD_TREE);
    return candidates;
}

void* gtkModuleSymbol(const char* name) {
    static void* const module = loadGtkModule();
    if (module == nullptr) {
        return nullptr;
    }
    void* symbol = dlsym(module, name);
    if (symbol == nullptr) {
        writeLog("The GTK dialogs module has no entry point %s", name);
    }
    return symbol;
}

}  // namespace engine::detail
