// How the user's locale maps to the engine's `Language`: by Windows primary language id, and
// by the ISO 639 code of a POSIX locale name such as "de_AT.UTF-8".
#pragma once

#include <string>
#include <string_view>

#include "engine/platform/ApplicationProtocol.h"

namespace engine {

// The low 8 bits of a Windows locale id; languages without an entry of their own are English.
Language languageFromPrimaryLanguageId(unsigned primaryLanguageId);

Language languageFromIsoCode(std::string_view isoCode);

// The two-letter language of a locale name ("pt_BR.UTF-8@euro" gives "pt"). The portable
// locales "C" and "POSIX", an empty name and anything without two leading letters give "en".
std::string isoCodeFromLocaleName(std::string_view localeName);

// The locale that decides message language under POSIX rules: LC_ALL, then LC_MESSAGES,
// then LANG, the first that is set and not empty.
std::string messagesLocaleFromEnvironment();

}  // namespace engine
