/*
 * Checks the conversions of text to 16-, 32- and 64-bit integers for the values they return, the
 * exception types they throw and the exact message of each exception. The first two tests hand a
 * table of rows and a conversion function to one shared checker, which picks the check by the
 * outcome a row expects. The 64-bit test calls its function directly, because its largest results
 * do not fit the signed value field of a row.
 */
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "app/core/NumberConversion.h"

namespace parsers = vemra::tallymark::tallymarker::parsers;

namespace {

enum class Outcome { value, invalid, outOfRange };

struct Case {
    const char* name;
    const char* text;
    Outcome outcome;
    // Wide enough for the negative results of one conversion and the largest unsigned result of
    // the other, 4294967295; read only when the outcome is a value, so error rows hold 0.
    std::int64_t value;
};

// The conversion is a template parameter so that functions with different return types share the
// loop, and the two message texts hold for all error rows of one call.
template <typename Convert>
void checkCases(const Case* begin, const Case* end, Convert convert, const char* invalidText,
                const char* rangeText) {
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        switch (c->outcome) {
            case Outcome::value:
                EXPECT_EQ(static_cast<std::int64_t>(convert(c->text)), c->value);
                break;
            case Outcome::invalid:
                // The message is compared as well as the type. An exception of another type is not
                // caught here, so it leaves the loop and the rows after it do not run.
                try {
                    convert(c->text);
                    ADD_FAILURE() << "no error";
                } catch (const std::invalid_argument& error) {
                    EXPECT_STREQ(error.what(), invalidText);
                }
                break;
            case Outcome::outOfRange:
                try {
                    convert(c->text);
                    ADD_FAILURE() << "no error";
                } catch (const std::out_of_range& error) {
                    EXPECT_STREQ(error.what(), rangeText);
                }
                break;
        }
    }
}

TEST(NumberConversionTest, Int16ReadsLikeTheCLibraryAndRefusesWhatDoesNotFit) {
    // The number ends at the first character that is not a digit, so "-10%" gives -10, but at
    // least one digit must follow the optional single sign. A value that does not fit is refused,
    // not wrapped: 40000 would become 40000 - 65536 = -25536.
    const Case cases[] = {
        {"plain", "10", Outcome::value, 10},
        {"negative", "-5", Outcome::value, -5},
        {"plus sign", "+7", Outcome::value, 7},
        {"decay percentage", "-10%", Outcome::value, -10},
        {"trailing letters", "12abc", Outcome::value, 12},
        {"leading white space", " \t\n\v\f\r42", Outcome::value, 42},
        {"trailing white space", "42  ", Outcome::value, 42},
        {"leading zeros", "0007", Outcome::value, 7},
        {"largest", "32767", Outcome::value, 32767},
        {"smallest", "-32768", Outcome::value, -32768},
        {"zero with sign", "-0", Outcome::value, 0},
        {"one above", "32768", Outcome::outOfRange, 0},
        {"one below", "-32769", Outcome::outOfRange, 0},
        {"would wrap to -25536", "40000", Outcome::outOfRange, 0},
        {"would wrap to 4464", "70000", Outcome::outOfRange, 0},
        {"beyond 64 bits", "99999999999999999999999", Outcome::outOfRange, 0},
        {"letters", "abc", Outcome::invalid, 0},
        {"empty", "", Outcome::invalid, 0},
        {"sign only", "-", Outcome::invalid, 0},
        {"space between sign and digits", "- 5", Outcome::invalid, 0},
        {"two signs", "+-5", Outcome::invalid, 0},
        {"percentage only", "%", Outcome::invalid, 0},
    };
    checkCases(std::begin(cases), std::end(cases), parsers::toInt16, "invalid stoi argument",
               "stoi argument out of range");
}

TEST(NumberConversionTest, UInt32NegatesInUnsignedArithmetic) {
    // A minus sign negates modulo 2^32, so "-4294967295" gives 4294967296 - 4294967295 = 1. The
    // range applies to the digits before negation: "-4294967296" is refused although it would wrap
    // to 0.
    const Case cases[] = {
        {"plain", "17204", Outcome::value, 17204},
        {"largest", "4294967295", Outcome::value, 4294967295LL},
        {"minus one is the largest", "-1", Outcome::value, 4294967295LL},
        {"negated largest", "-4294967295", Outcome::value, 1},
        {"trailing letters", "19137x", Outcome::value, 19137},
        {"one above", "4294967296", Outcome::outOfRange, 0},
        {"negative magnitude above", "-4294967296", Outcome::outOfRange, 0},
        {"letters", "item", Outcome::invalid, 0},
        {"empty", "", Outcome::invalid, 0},
    };
    checkCases(std::begin(cases), std::end(cases), parsers::toUInt32, "invalid stoul argument",
               "stoul argument out of range");
}

TEST(NumberConversionTest, UInt64CoversTheWholeRange) {
    EXPECT_EQ(parsers::toUInt64("1700000000"), 1700000000U);
    EXPECT_EQ(parsers::toUInt64("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(parsers::toUInt64("-1"), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(parsers::toUInt64(" 12abc"), 12U);
    try {
        // This is 2^64, one more than the largest value accepted above.
        parsers::toUInt64("18446744073709551616");
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "stoull argument out of range");
    }
    try {
        parsers::toUInt64("now");
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "invalid stoull argument");
    }
}

}  // namespace
