/*
 * Checks how Windows language numbers and locale names are turned into a language, using one table
 * for each. A locale name takes two steps, first to a short code and then to a language, and
 * English is the answer wherever a step has no better one.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/ApplicationLocale.h"

namespace {

using engine::Language;

TEST(ApplicationLocaleTest, WindowsPrimaryLanguageIdsMapToTheirLanguageOthersToEnglish) {
    struct Case {
        const char* name;
        unsigned primaryLanguageId;
        Language expected;
    };
    // A primary id leaves out the region, which Windows keeps in the higher bits: Austrian German
    // is 0x0C07 and its primary id 0x07.
    const Case cases[] = {
        {"English", 0x09, Language::English},       {"Swedish is not listed", 0x1D, Language::English},
        {"Chinese", 0x04, Language::Chinese},       {"German", 0x07, Language::German},
        {"Arabic", 0x01, Language::Arabic},         {"Portuguese", 0x16, Language::Portuguese},
        {"Belarusian", 0x23, Language::Belarusian}, {"neutral", 0x00, Language::English},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::languageFromPrimaryLanguageId(c.primaryLanguageId), c.expected);
    }
}

TEST(ApplicationLocaleTest, LocaleNamesGiveTheirTwoLetterLanguage) {
    struct Case {
        const char* name;
        const char* localeName;
        const char* expectedCode;
        Language expectedLanguage;
    };
    // English is reached in two ways: "sv" survives as a code and only the second step falls back,
    // while "C", "POSIX", "fil_PH" and "" already become "en" in the first.
    const Case cases[] = {
        {"territory and codeset", "de_AT.UTF-8", "de", Language::German},
        {"modifier only", "fr@euro", "fr", Language::French},
        {"bare language", "ja", "ja", Language::Japanese},
        {"upper case is folded", "RU_RU", "ru", Language::Russian},
        {"Bokmal counts as Norwegian", "nb_NO.UTF-8", "nb", Language::Norwegian},
        {"Swedish is not listed", "sv_SE.UTF-8", "sv", Language::English},
        {"C locale", "C", "en", Language::English},
        {"C with codeset", "C.UTF-8", "en", Language::English},
        {"POSIX", "POSIX", "en", Language::English},
        {"three-letter language", "fil_PH", "en", Language::English},
        {"unset", "", "en", Language::English},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string code = engine::isoCodeFromLocaleName(c.localeName);
        EXPECT_EQ(code, c.expectedCode);
        // Takes the code just computed, not the expected one, so each row tests the chain of both
        // steps.
        EXPECT_EQ(engine::languageFromIsoCode(code), c.expectedLanguage);
    }
}

}  // namespace
