/*
 * Checks the property list reader and writer by comparing documents with the value trees they
 * stand for, in both directions. Small wrappers pass text to the reader and collect its failure
 * string, which is empty after a good read and names the cause after a bad one. Tables of cases
 * cover accepted and malformed documents, and further tests compare written text character by
 * character, read it back, and repeat the number handling under a decimal-comma locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "engine/base/PropertyList.h"

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

// Wraps a body in the XML declaration and a plist element, so that a case shows just the part it
// is about.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

// The reader takes pointer and length; failure is an out parameter that the call overwrites even
// on success.
ValueMap readMap(const std::string& text, std::string& failure) {
    return engine::mapFromPropertyList(text.data(), text.size(), failure);
}

ValueVector readList(const std::string& text, std::string& failure) {
    return engine::listFromPropertyList(text.data(), text.size(), failure);
}

TEST(PropertyListTest, ReadsMaps) {
    struct Case {
        const char* name;
        std::string document;
        ValueMap expected;
    };
    // The number cases pin lenient parsing: 12abc gives 12, the blank before -7 is skipped, and x,
    // having no digits, gives 0.0 rather than a failure. A key whose element yields no value, such
    // as date or data, is dropped from the map, and the read still counts as a success.
    const Case cases[] = {
        {"integer", plist("<dict><key>n</key><integer>42</integer></dict>"), {{"n", Value(42)}}},
        {"every scalar kind",
         plist("<dict><key>s</key><string>Zoë</string><key>r</key><real>0.5</real>"
               "<key>t</key><true/><key>f</key><false/><key>e</key><string/></dict>"),
         {{"s", Value("Zoë")}, {"r", Value(0.5)}, {"t", Value(true)}, {"f", Value(false)}, {"e", Value("")}}},
        {"numbers read like the C library",
         plist("<dict><key>a</key><integer>12abc</integer><key>b</key><integer> -7</integer>"
               "<key>c</key><real>1e3</real><key>d</key><real>x</real></dict>"),
         {{"a", Value(12)}, {"b", Value(-7)}, {"c", Value(1000.0)}, {"d", Value(0.0)}}},
        {"nested containers",
         plist("<dict><key>m</key><dict><key>x</key><integer>1</integer></dict>"
               "<key>l</key><array><integer>2</integer><dict><key>y</key><true/></dict>"
               "<array><string>deep</string></array></array><key>after</key><integer>3</integer></dict>"),
         {{"m", Value(ValueMap{{"x", Value(1)}})},
          {"l", Value(ValueVector{Value(2), Value(ValueMap{{"y", Value(true)}}),
                                  Value(ValueVector{Value("deep")})})},
          {"after", Value(3)}}},
        {"character data in several runs is joined",
         plist("<dict><key>s</key><string>ab<![CDATA[<cd>]]>e<!-- note -->f</string></dict>"),
         {{"s", Value("ab<cd>ef")}}},
        {"a key in several runs is joined",
         plist("<dict><key>k<!-- x -->ey</key><integer>1</integer></dict>"),
         {{"key", Value(1)}}},
        {"entities are replaced",
         plist("<dict><key>a&amp;b</key><string>Fish &amp; Chips &lt;3</string></dict>"),
         {{"a&b", Value("Fish & Chips <3")}}},
        {"a key without a value leaves no entry", plist("<dict><key>lonely</key></dict>"), {}},
        {"date and data leave no value",
         plist("<dict><key>d</key><date>2020-01-01T00:00:00Z</date><key>b</key><data>AAEC</data></dict>"),
         {}},
        {"byte-order mark and doctype",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist><dict><key>k</key><string>v</string>"
         "</dict></plist>",
         {{"k", Value("v")}}},
        {"a dict without plist around it",
         "<dict><key>k</key><integer>5</integer></dict>",
         {{"k", Value(5)}}},
        {"an empty plist", plist(""), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a non-empty string shows that a successful read clears failure rather than
        // leaving it alone.
        std::string failure = "unset";
        EXPECT_EQ(readMap(c.document, failure), c.expected);
        EXPECT_EQ(failure, "");
    }
}

TEST(PropertyListTest, MalformedDocumentsGiveAnEmptyResultAndSayWhy) {
    struct Case {
        const char* name;
        std::string document;
        const char* failure;
    };
    // Each message names the offending tag. Where a root was already complete, as with the stray
    // integer after the closed dict, the entry a = 1 read before it is thrown away too, so a
    // caller gets no partial map.
    const Case cases[] = {
        {"array root when a map is wanted", plist("<array><integer>1</integer></array>"),
         "the root is <array> but <dict> was asked for"},
        {"string outside any container", plist("<string>x</string>"),
         "a <string> value lies outside any <dict> or <array>"},
        {"boolean outside any container", plist("<true/>"),
         "a <true> value lies outside any <dict> or <array>"},
        {"value after the root closed",
         plist("<dict><key>a</key><integer>1</integer></dict><integer>2</integer>"),
         "a <integer> value lies outside any <dict> or <array>"},
        {"a second top-level dict", plist("<dict/><dict><key>a</key><integer>1</integer></dict>"),
         "a second top-level <dict> follows the root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string failure;
        EXPECT_TRUE(readMap(c.document, failure).empty());
        EXPECT_EQ(failure, c.failure);
    }
}

TEST(PropertyListTest, ADocumentThatIsNotXmlNamesTheLibraryError) {
    std::string failure;
    // The dict and plist are left open, so the XML parser itself rejects the text and its own
    // error string is passed on.
    EXPECT_TRUE(readMap("<plist>\n<dict><key>a</key>", failure).empty());
    // rfind with position 0 can match just at the start, so this is a prefix test that leaves the
    // rest of the library's message open.
    EXPECT_EQ(failure.rfind("Error=XML_ERROR", 0), 0U) << failure;
    EXPECT_NE(failure.find("Line number="), std::string::npos) << failure;
}

TEST(PropertyListTest, EmptyInputIsAnEmptyResultWithoutFailure) {
    std::string failure = "unset";
    // Zero bytes count as an empty document, not as broken XML, and the null pointer below is
    // accepted along with size 0.
    EXPECT_TRUE(readMap("", failure).empty());
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(engine::mapFromPropertyList(nullptr, 0, failure).empty());
}

TEST(PropertyListTest, ReadsLists) {
    std::string failure;
    const ValueVector list =
        readList(plist("<array><integer>1</integer><array/><dict/><false/></array>"), failure);
    EXPECT_EQ(failure, "");
    // Empty containers inside the array survive as empty values, so the list keeps its four
    // positions.
    EXPECT_EQ(list, (ValueVector{Value(1), Value(ValueVector{}), Value(ValueMap{}), Value(false)}));

    EXPECT_TRUE(readList(plist("<dict><key>a</key><integer>1</integer></dict>"), failure).empty());
    EXPECT_EQ(failure, "the root is <dict> but <array> was asked for");
}

// Prologue the writer puts before the root value. The opening plist tag is part of it, so the
// expected texts below add the closing one themselves.
const char* const kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

TEST(PropertyListTest, WritesEveryKindAnIndentedDocumentHolds) {
    // Doubles are written with 16 decimals and floats with 7. The byte, unsigned and empty values
    // at g, h and i get no element: their keys are written alone, and the reader drops such keys,
    // so these entries do not survive a round trip.
    const ValueMap map{
        {"a", Value(42)},
        {"b", Value(0.5)},
        {"c", Value(0.5F)},
        {"d", Value("Fish & Chips")},
        {"e", Value(true)},
        {"f", Value(ValueVector{Value(false), Value(ValueMap{})})},
        {"g", Value(std::uint8_t{7})},
        {"h", Value(7U)},
        {"i", Value()},
    };
    const std::string expected = std::string(kHeader) +
                                 "    <dict>\n"
                                 "        <key>a</key>\n"
                                 "        <integer>42</integer>\n"
                                 "        <key>b</key>\n"
                                 "        <real>0.5000000000000000</real>\n"
                                 "        <key>c</key>\n"
                                 "        <real>0.5000000</real>\n"
                                 "        <key>d</key>\n"
                                 "        <string>Fish &amp; Chips</string>\n"
                                 "        <key>e</key>\n"
                                 "        <true/>\n"
                                 "        <key>f</key>\n"
                                 "        <array>\n"
                                 "            <false/>\n"
                                 "            <dict/>\n"
                                 "        </array>\n"
                                 "        <key>g</key>\n"
                                 "        <key>h</key>\n"
                                 "        <key>i</key>\n"
                                 "    </dict>\n"
                                 "</plist>\n";
    EXPECT_EQ(engine::propertyListText(map), expected);
}

TEST(PropertyListTest, WritesAList) {
    const std::string expected = std::string(kHeader) +
                                 "    <array>\n"
                                 "        <integer>-1</integer>\n"
                                 "        <string></string>\n"
                                 "    </array>\n"
                                 "</plist>\n";
    EXPECT_EQ(engine::propertyListText(ValueVector{Value(-1), Value("")}), expected);
}

TEST(PropertyListTest, WrittenDocumentsReadBackEqual) {
    const ValueMap map{{"n", Value(42)},
                       {"x", Value(-1.0 / 3.0)},
                       {"s", Value("  spaced <out>  ")},
                       {"nested", Value(ValueMap{{"list", Value(ValueVector{Value("a"), Value(true)})}})}};
    const std::string text = engine::propertyListText(map);
    std::string failure;
    const ValueMap back = readMap(text, failure);
    EXPECT_EQ(failure, "");
    // The entries are compared one by one because x is rounded when written, which would make a
    // comparison of whole maps unreliable.
    EXPECT_EQ(back.at("n"), Value(42));
    EXPECT_EQ(back.at("s"), Value("  spaced <out>  "));
    EXPECT_EQ(back.at("nested"), map.at("nested"));
    // 16 fixed decimals keep about 16 significant digits of a number below 1.
    EXPECT_NEAR(back.at("x").asDouble(), -1.0 / 3.0, 1e-15);
}

// A locale that writes a decimal comma, named as the platform's C library names it.
#if defined(_WIN32)
constexpr const char* kDecimalCommaLocale = "German_Germany.1252";
#else
constexpr const char* kDecimalCommaLocale = "de_DE.UTF-8";
#endif

TEST(PropertyListTest, NumbersIgnoreTheProcessLocale) {
    // The name is copied into a string because the next setlocale call may overwrite the buffer it
    // returned.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // A null result means the locale was not changed, so skipping here leaves nothing to restore.
    if (std::setlocale(LC_NUMERIC, kDecimalCommaLocale) == nullptr) {
        GTEST_SKIP() << "the locale " << kDecimalCommaLocale << " is not installed";
    }
    std::string failure;
    // Under this locale a plain strtod would stop at the point and read 2.75 as 2, and printf
    // would write 2,75; reading and writing both have to use a point regardless.
    const ValueMap map = readMap(plist("<dict><key>r</key><real>2.75</real></dict>"), failure);
    const std::string written = engine::propertyListText(ValueMap{{"r", Value(2.75)}});
    // Restored before the checks, since map.at throws when the key is missing and would otherwise
    // leave the comma locale set for later tests.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(map.at("r"), Value(2.75));
    EXPECT_NE(written.find("<real>2.7500000000000000</real>"), std::string::npos) << written;
}

}  // namespace
