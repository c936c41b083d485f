#include <array>

#include "engine/platform/Application.h"
#include "engine/platform/ApplicationLocale.h"
#include "engine/platform/Log.h"
#include "engine/platform/linux/GtkModule.h"
#include "engine/platform/linux/GtkModuleEntries.h"

#ifndef POINTBRIDGE_VERSION
#error "POINTBRIDGE_VERSION must name the build's version"
#endif

namespace engine {
namespace {

std::array<char, 3> lastLanguageCode{};

}  // namespace

Language Application::currentLanguage() {
    return languageFromIsoCode(isoCodeFromLocaleName(messagesLocaleFromEnvironment()));
}

const char* Application::currentLanguageCode() {
    const std::string code = isoCodeFromLocaleName(messagesLocaleFromEnvironment());
    lastLanguageCode = {code[0], code[1], '\0'};
    return lastLanguageCode.data();
}

Platform Application::targetPlatform() { return Platform::Linux; }

// Linux executables carry no version resource; the build's own version stands in for it.
std::string Application::version() { return POINTBRIDGE_VERSION; }

// The URL goes to the desktop's default handler for its scheme as one argument, never
// through a shell, so no character in it can become part of a command. GIO does it, from the
// GTK dialogs module.
bool Application::openUrl(const std::string& url) {
    auto* open =
        reinterpret_cast<detail::GtkModuleOpenUrl*>(detail::gtkModuleSymbol(detail::kGtkModuleOpenUrl));
    std::string reason = "the GTK dialogs module cannot be loaded";
    const bool opened = open != nullptr && open(url, reason);
    if (!opened) {
        writeLog("Application::openUrl: cannot open '%s': %s", url.c_str(), reason.c_str());
    }
    return opened;
}

}  // namespace engine
