/*
 * Turns the user's locale into a Language, from either a numeric Windows language id or a
 * two-letter code, with one table serving both lookups. From the environment the path is locale
 * name, then code, then language: "de_DE.UTF-8" becomes "de" and then German. Unknown input ends
 * at English.
 */
#include "engine/platform/ApplicationLocale.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace engine {
namespace {

struct LanguageRow {
    unsigned primaryLanguageId;
    std::string_view isoCode;
    Language language;
};

// The count must match the rows: a larger one would add zero-filled rows that match id 0 and an
// empty code.
constexpr std::array<LanguageRow, 20> kLanguages{{
    {0x09, "en", Language::English},   {0x04, "zh", Language::Chinese},    {0x0C, "fr", Language::French},
    {0x10, "it", Language::Italian},   {0x07, "de", Language::German},     {0x0A, "es", Language::Spanish},
    {0x13, "nl", Language::Dutch},     {0x19, "ru", Language::Russian},    {0x12, "ko", Language::Korean},
    {0x11, "ja", Language::Japanese},  {0x0E, "hu", Language::Hungarian},  {0x16, "pt", Language::Portuguese},
    {0x01, "ar", Language::Arabic},    {0x14, "no", Language::Norwegian},  {0x15, "pl", Language::Polish},
    {0x1F, "tr", Language::Turkish},   {0x22, "uk", Language::Ukrainian},  {0x18, "ro", Language::Romanian},
    {0x02, "bg", Language::Bulgarian}, {0x23, "be", Language::Belarusian},
}};

// Plain range checks, unlike std::isalpha, do not depend on the C locale and accept negative char
// values.
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char toLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Expects the primary id alone, without the sublanguage bits: 0x07 is German, but the full id
// 0x0407 would fall through to English.
Language languageFromPrimaryLanguageId(unsigned primaryLanguageId) {
    for (const LanguageRow& row : kLanguages) {
        if (row.primaryLanguageId == primaryLanguageId) {
            return row.language;
        }
    }
    return Language::English;
}

// The comparison is case-sensitive, so codes must be lower case, as isoCodeFromLocaleName returns
// them.
Language languageFromIsoCode(std::string_view isoCode) {
    // Bokmål and Nynorsk are both Norwegian, as Windows counts them.
    if (isoCode == "nb" || isoCode == "nn") {
        return Language::Norwegian;
    }
    for (const LanguageRow& row : kLanguages) {
        if (row.isoCode == isoCode) {
            return row.language;
        }
    }
    return Language::English;
}

std::string isoCodeFromLocaleName(std::string_view localeName) {
    // "C", "C.UTF-8" and "POSIX" fail one of the two tests, as do three-letter languages.
    const bool twoLetters =
        localeName.size() >= 2 && isAsciiLetter(localeName[0]) && isAsciiLetter(localeName[1]);
    if (!twoLetters) {
        return "en";
    }
    // The size test comes first, so index 2 is read only when it exists.
    const bool languageEndsThere =
        localeName.size() == 2 || localeName[2] == '_' || localeName[2] == '.' || localeName[2] == '@';
    if (!languageEndsThere) {
        return "en";
    }
    // The braces form a string of these two characters; parentheses would select the
    // count-and-character constructor.
    return {toLowerAscii(localeName[0]), toLowerAscii(localeName[1])};
}

std::string messagesLocaleFromEnvironment() {
    // The POSIX order of precedence: LC_ALL overrides the category, and LANG is the fallback. An
    // empty variable counts as unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

}  // namespace engine
