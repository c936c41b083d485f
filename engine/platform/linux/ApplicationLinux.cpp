#include <gio/gio.h>

#include <array>

#include "engine/platform/Application.h"
#include "engine/platform/ApplicationLocale.h"
#include "engine/platform/Log.h"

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
// through a shell, so no character in it can become part of a command.
bool Application::openUrl(const std::string& url) {
    GError* error = nullptr;
    const bool opened = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error) != FALSE;
    if (!opened) {
        writeLog("Application::openUrl: cannot open '%s': %s", url.c_str(),
                 error != nullptr ? error->message : "no handler for the URL");
    }
    if (error != nullptr) {
        g_error_free(error);
    }
    return opened;
}

}  // namespace engine
