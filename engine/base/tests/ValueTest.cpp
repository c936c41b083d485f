/*
 * Pins how engine::Value tags, converts, copies and compares its contents, and how the number
 * helpers read and write text. Conversions are checked from tables, with SCOPED_TRACE naming the
 * failing row, while ownership is checked by building nested values and reading them back through
 * the accessors. The tests share no objects, but one switches the process-wide numeric locale and
 * has to put it back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "engine/base/NumberText.h"
#include "engine/base/Value.h"

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

TEST(ValueTest, KindTagsFollowThePropertyListNumbering) {
    struct Case {
        const char* name;
        Value value;
        int tag;
    };
    // The argument types matter, since each must select its own constructor: 3U gives 3 where -3
    // gives 2, and 0.5F gives 4 where 0.5 gives 5. A literal such as "x" could also convert to
    // bool, so tag 7 shows that it is stored as text.
    const Case cases[] = {
        {"none", Value(), 0},
        {"byte", Value(std::uint8_t{65}), 1},
        {"integer", Value(-3), 2},
        {"unsigned", Value(3U), 3},
        {"float", Value(0.5F), 4},
        {"double", Value(0.5), 5},
        {"boolean", Value(true), 6},
        {"string", Value("x"), 7},
        {"vector", Value(ValueVector{}), 8},
        {"map", Value(ValueMap{}), 9},
        {"int-keyed map", Value(engine::ValueMapIntKey{}), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(c.value.type()), c.tag);
    }
}

TEST(ValueTest, TextForms) {
    struct Case {
        const char* name;
        Value value;
        const char* text;
    };
    // The number of decimals depends on the stored kind, so the same 0.5 prints with 7 digits as a
    // float and 16 as a double. Containers have no text form and give an empty string, as none
    // does.
    const Case cases[] = {
        {"none", Value(), ""},
        {"byte is a character", Value(std::uint8_t{'A'}), "A"},
        {"negative integer", Value(-42), "-42"},
        {"unsigned", Value(4294967295U), "4294967295"},
        {"float has 7 decimals", Value(0.5F), "0.5000000"},
        {"double has 16 decimals", Value(0.5), "0.5000000000000000"},
        {"negative double", Value(-2.25), "-2.2500000000000000"},
        {"true", Value(true), "true"},
        {"false", Value(false), "false"},
        {"string", Value("Zoë"), "Zoë"},
        {"vector", Value(ValueVector{Value(1)}), ""},
        {"map", Value(ValueMap{{"a", Value(1)}}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.asString(), c.text);
    }
}

// A locale that writes a decimal comma, named as the platform's C library names it.
#if defined(_WIN32)
constexpr const char* kDecimalCommaLocale = "German_Germany.1252";
#else
constexpr const char* kDecimalCommaLocale = "de_DE.UTF-8";
#endif

TEST(ValueTest, TextFormIgnoresTheProcessLocale) {
    // de_DE writes a decimal comma. Machines without that locale can provide one with
    // `localedef -i de_DE -f UTF-8 DIR/de_DE.UTF-8` and LOCPATH=DIR.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // This call both probes for the locale and activates it. On failure it changes nothing, so the
    // skip needs no restore.
    if (std::setlocale(LC_NUMERIC, kDecimalCommaLocale) == nullptr) {
        GTEST_SKIP() << "the locale " << kDecimalCommaLocale << " is not installed";
    }
    EXPECT_EQ(Value(1.25).asString(), "1.2500000000000000");
    EXPECT_DOUBLE_EQ(Value("1.25").asDouble(), 1.25);
    // The name was copied into a std::string because a later setlocale call may overwrite the
    // buffer it returned. Without this restore, later tests in the process would run with a
    // decimal comma.
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(ValueTest, NumericConversionsSaturateInsteadOfOverflowing) {
    struct Case {
        const char* name;
        Value value;
        int asInt;
        unsigned int asUnsigned;
        std::uint8_t asByte;
    };
    // Limits depend on the source kind as well as the target. Huge text stops at 2147483647 even
    // when read as unsigned, while 1e30 reaches 4294967295. Negative text clamps to 0 for the
    // unsigned and byte forms, and NaN becomes 0 in all three.
    const Case cases[] = {
        {"text with trailing garbage", Value("12abc"), 12, 12U, 12},
        {"text with spaces and plus", Value("  +7"), 7, 7U, 7},
        {"huge text", Value("99999999999999"), 2147483647, 2147483647U, 255},
        {"negative text", Value("-5"), -5, 0U, 0},
        {"huge double", Value(1e30), 2147483647, 4294967295U, 255},
        {"nan", Value(std::nan("")), 0, 0U, 0},
        {"big unsigned", Value(4000000000U), 2147483647, 4000000000U, 255},
        {"true", Value(true), 1, 1U, 1},
        {"none", Value(), 0, 0U, 0},
        {"map", Value(ValueMap{}), 0, 0U, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_EQ(c.value.asUnsignedInt(), c.asUnsigned);
        EXPECT_EQ(c.value.asByte(), c.asByte);
    }
}

TEST(ValueTest, BooleanOfText) {
    EXPECT_FALSE(Value("false").asBool());
    EXPECT_FALSE(Value("0").asBool());
    EXPECT_FALSE(Value("").asBool());
    EXPECT_TRUE(Value("true").asBool());
    EXPECT_TRUE(Value("yes").asBool());
}

TEST(ValueTest, CopiesAreDeepAndMovesEmptyTheSource) {
    Value original(ValueMap{{"list", Value(ValueVector{Value(1), Value("two")})}});
    Value copy = original;
    // The non-const accessors return references into the copy, so the push reaches its nested
    // vector. A shared vector would make the original grow to 3 elements too.
    copy.asValueMap()["list"].asValueVector().push_back(Value(3));
    EXPECT_EQ(original.asValueMap().at("list").asValueVector().size(), 2U);
    EXPECT_EQ(copy.asValueMap().at("list").asValueVector().size(), 3U);

    Value moved = std::move(copy);
    EXPECT_TRUE(
        copy.isNull());  // NOLINT(bugprone-use-after-move): the moved-from state is part of the contract
    EXPECT_EQ(moved.asValueMap().at("list").asValueVector().at(1), Value("two"));
}

TEST(ValueTest, AssigningAValueFromInsideItselfKeepsIt) {
    Value outer(ValueMap{{"inner", Value(ValueMap{{"x", Value(5)}})}});
    // The source lives inside the map being replaced, so its content must be secured before the
    // old map is destroyed.
    outer = outer.asValueMap().at("inner");
    EXPECT_EQ(outer.asValueMap().at("x").asInt(), 5);

    Value list(ValueVector{Value(ValueVector{Value("kept")})});
    // The move has the same hazard: the source is an element of the vector that the assignment
    // discards.
    list = std::move(list.asValueVector().front());
    EXPECT_EQ(list, Value(ValueVector{Value("kept")}));
}

TEST(ValueTest, ContainerAccessOfAnotherKindIsEmpty) {
    // Being const selects the read-only accessors, which show an empty container for another kind.
    // The non-const accessor below turns the integer into a map, so the write has somewhere to go.
    const Value number(3);
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_TRUE(number.asValueVector().empty());
    Value becomesMap(3);
    becomesMap.asValueMap()["k"] = Value(1);
    EXPECT_EQ(becomesMap.type(), Value::Type::map);
}

TEST(ValueTest, EqualityComparesKindAndContent) {
    EXPECT_EQ(Value(ValueVector{Value(1)}), Value(ValueVector{Value(1)}));
    // Equal numbers of different kinds are unequal, here integer against unsigned.
    EXPECT_NE(Value(1), Value(1U));
    EXPECT_NE(Value(ValueMap{{"a", Value(1)}}), Value(ValueMap{{"a", Value(2)}}));
}

TEST(NumberTextTest, ReadsLikeTheCLibrary) {
    struct Case {
        const char* text;
        std::int32_t integer;
        double real;
    };
    // Both parsers skip leading blanks and stop at the first character that does not fit. For
    // "+3.5e2x" the integer ends at the point, giving 3, while the double takes the exponent,
    // giving 350. Integers saturate at the 32-bit limits. The minimum is written as -2147483647 -
    // 1 because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"42", 42, 42.0},
        {" \t-10%", -10, -10.0},
        {"+3.5e2x", 3, 350.0},
        {"abc", 0, 0.0},
        {"", 0, 0.0},
        {"--5", 0, 0.0},
        {"-2147483649", -2147483647 - 1, -2147483649.0},
        {"2147483648", 2147483647, 2147483648.0},
        {".5", 0, 0.5},
        {"1e999", 1, std::numeric_limits<double>::infinity()},
        {"-1e-999", -1, -0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::integerFromText(c.text), c.integer);
        EXPECT_EQ(engine::doubleFromText(c.text), c.real);
    }
}

TEST(NumberTextTest, FixedNotationKeepsLargeMagnitudes) {
    EXPECT_EQ(engine::fixedText(1e20, 2), "100000000000000000000.00");
    EXPECT_EQ(engine::fixedText(-0.125F, 7), "-0.1250000");
    // The largest double, about 1.8e308, has 309 digits before the point, so the text is 309 + 1 +
    // 16 = 326 characters long. A small fixed buffer would not hold it.
    EXPECT_EQ(engine::fixedText(std::numeric_limits<double>::max(), 16).size(), 309U + 1 + 16);
}

}  // namespace
