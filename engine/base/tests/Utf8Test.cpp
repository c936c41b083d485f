/*
 * Runs one table of byte strings through both UTF-8 decoders. The replacing decoder must yield the
 * listed text, and the strict one must return a value only for valid input, with that same text.
 */
#include <gtest/gtest.h>

#include "engine/base/Utf8.h"

namespace {

struct Case {
    const char* name;
    std::string_view input;
    std::u32string replaced;
    bool valid;
};

TEST(Utf8Test, DecodesValidTextAndReplacesEachMalformedSequenceOnce) {
    // A truncated but so far legal prefix collapses into one U+FFFD, as E2 82 does. In E0 80 AF
    // the second byte is not allowed after E0, so each byte gets its own. Literals are split
    // before "B" because a hex escape would swallow that letter.
    const Case cases[] = {
        {"ascii", "OK", U"OK", true},
        {"two, three and four bytes", "Zo\xC3\xAB \xD0\x9C \xE2\x82\xAC \xF0\x9F\x98\x80", U"Zoë М € 😀",
         true},
        {"stray continuation byte",
         "A\x80"
         "B",
         U"A\uFFFDB", false},
        {"byte that never starts a sequence",
         "A\xFF"
         "B",
         U"A\uFFFDB", false},
        {"cut off at the end", "A\xE2\x82", U"A\uFFFD", false},
        {"cut off before ascii",
         "\xE2\x82"
         "A",
         U"\uFFFDA", false},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD", false},
        {"overlong three-byte form", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD", false},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", false},
        {"largest code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::decodeUtf8Replacing(c.input), c.replaced);
        const std::optional<std::u32string> strict = engine::decodeUtf8Strict(c.input);
        EXPECT_EQ(strict.has_value(), c.valid);
        // EXPECT_EQ does not stop the test, so an empty result must not be dereferenced here.
        if (c.valid && strict) {
            EXPECT_EQ(*strict, c.replaced);
        }
    }
}

}  // namespace
