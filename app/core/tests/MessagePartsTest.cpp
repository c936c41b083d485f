/*
 * Checks that a block of commands is cut into parts at line ends, with sizes counted in UTF-16
 * code units while the parts themselves are byte ranges of the original text. splitIntoParts
 * returns the ranges and any warnings, and partText turns a range back into text, so it must be
 * given the same commands that were split. Two tables cover ordinary cuts and lines too long for a
 * part, a third the unit count, and the last test applies the rules to a long generated history.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/MessageParts.h"

namespace data = vemra::tallymark::tallymarker::data;

namespace {

// Reads the parts back in order as owned strings, so a test can compare them with a plain list in
// one assertion.
std::vector<std::string> textsOf(std::string_view commands, const data::MessageParts& split) {
    std::vector<std::string> texts;
    for (const data::MessagePart& part : split.parts) {
        texts.emplace_back(data::partText(commands, part));
    }
    return texts;
}

TEST(MessagePartsTest, CutsAtLineEndsFillingEachPart) {
    struct Case {
        const char* name;
        std::string commands;
        std::size_t partSize;
        std::vector<std::string> parts;
        std::vector<std::size_t> lengths;
    };
    // The line feed counts towards the size. With size 5, "a\n" (2) and "bb\n" (3) fill part one
    // exactly, "c\n" and "dd\n" fill part two, and "e\n" is left with 2. "Зоя\n" is 7 bytes but 4
    // units, so two of them need 8 and are cut at size 7. Size 0 means no limit, and empty
    // commands still give one part, of length 0.
    const Case cases[] = {
        {"two lines fill the part exactly, line feeds counted", "ab\ncd\n", 6, {"ab\ncd\n"}, {6}},
        {"one unit over cuts after the first line", "ab\ncd\n", 5, {"ab\n", "cd\n"}, {3, 3}},
        {"each part as full as it can be", "a\nbb\nc\ndd\ne\n", 5, {"a\nbb\n", "c\ndd\n", "e\n"}, {5, 5, 2}},
        {"a line exactly the part size", "abc\nd\n", 4, {"abc\n", "d\n"}, {4, 2}},
        {"a last line without a line feed counts as it stands", "ab\ncd", 3, {"ab\n", "cd"}, {3, 2}},
        {"two-byte characters count one unit", "Zoë\nZoë\n", 8, {"Zoë\nZoë\n"}, {8}},
        {"Cyrillic over by one unit", "Зоя\nЗоя\n", 7, {"Зоя\n", "Зоя\n"}, {4, 4}},
        {"a character beyond the BMP counts two units",
         "a\xF0\x9F\x98\x80\nb\n",
         6,
         {"a\xF0\x9F\x98\x80\nb\n"},
         {6}},
        {"one over with a character beyond the BMP",
         "a\xF0\x9F\x98\x80\nb\n",
         5,
         {"a\xF0\x9F\x98\x80\n", "b\n"},
         {4, 2}},
        {"bytes that are not UTF-8 count one unit each", "\xFF\xFE\nab\n", 3, {"\xFF\xFE\n", "ab\n"}, {3, 3}},
        {"empty commands make one empty part", "", 2000, {""}, {0}},
        {"empty commands with parts off", "", 0, {""}, {0}},
        {"part size 0 keeps everything in one part", "aaaa\nbbbb\ncccc\n", 0, {"aaaa\nbbbb\ncccc\n"}, {15}},
        {"everything fits: one part of everything", "ab\ncd\n", 2000, {"ab\ncd\n"}, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const data::MessageParts split = data::splitIntoParts(c.commands, c.partSize);
        EXPECT_EQ(textsOf(c.commands, split), c.parts);
        std::vector<std::size_t> lengths;
        std::string joined;
        // Line numbers start at 0 and run on without gaps: a part's firstLine must equal the sum
        // of the line counts before it.
        std::size_t nextLine = 0;
        for (const data::MessagePart& part : split.parts) {
            lengths.push_back(part.length);
            joined += data::partText(c.commands, part);
            EXPECT_EQ(part.firstLine, nextLine);
            nextLine += part.lineCount;
        }
        EXPECT_EQ(lengths, c.lengths);
        // Joining the parts must give the input back byte for byte, so a cut neither drops nor
        // repeats a line feed.
        EXPECT_EQ(joined, c.commands);
        EXPECT_TRUE(split.warnings.empty());
    }
}

TEST(MessagePartsTest, ALineLongerThanThePartSizeStandsAloneWithAWarning) {
    struct Case {
        const char* name;
        std::string commands;
        std::size_t partSize;
        std::vector<std::string> parts;
        std::vector<std::string> warnings;
    };
    // An oversized line closes the part before it and shares its own with no other line. At size
    // 4, "a\n" is closed with 2 units still free, "bbbbbb\n" (6 + 1 = 7) becomes part 2, and
    // "c\nd\n" starts afresh and fills 4. The warnings number lines and parts from 1, unlike
    // firstLine.
    const Case cases[] = {
        {"the only line, one unit over",
         "abc\n",
         3,
         {"abc\n"},
         {"line 1 of the commands is 4 characters long, more than a part may hold (3): it is part 1 on its "
          "own, and the chat will not take it as one message."}},
        {"between lines that fit",
         "a\nbbbbbb\nc\nd\n",
         4,
         {"a\n", "bbbbbb\n", "c\nd\n"},
         {"line 2 of the commands is 7 characters long, more than a part may hold (4): it is part 2 on its "
          "own, and the chat will not take it as one message."}},
        {"two in a row, counted in UTF-16 units",
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\nЖЖЖЖ\n",
         4,
         {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\n", "ЖЖЖЖ\n"},
         {"line 1 of the commands is 5 characters long, more than a part may hold (4): it is part 1 on its "
          "own, and the chat will not take it as one message.",
          "line 2 of the commands is 5 characters long, more than a part may hold (4): it is part 2 on its "
          "own, and the chat will not take it as one message."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const data::MessageParts split = data::splitIntoParts(c.commands, c.partSize);
        EXPECT_EQ(textsOf(c.commands, split), c.parts);
        EXPECT_EQ(split.warnings, c.warnings);
    }
}

TEST(MessagePartsTest, CountsUtf16CodeUnits) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t units;
    };
    // Malformed input still has a defined count. A four-byte sequence that began correctly and was
    // cut off, F0 9F 98, counts once, while the bytes of sequences that are invalid from the start
    // count singly: ED A0 80 gives 3 and C0 AF gives 2.
    const Case cases[] = {
        {"empty", "", 0},
        {"ASCII", "!dkp [add]", 10},
        {"two-byte", "ë", 1},
        {"three-byte", "€", 1},
        {"four-byte: a surrogate pair", "\xF0\x9F\x98\x80", 2},
        {"the last code point", "\xF4\x8F\xBF\xBF", 2},
        {"a cut-off four-byte sequence is one replacement", "\xF0\x9F\x98", 1},
        {"a stray continuation byte", "\x80", 1},
        {"an encoded surrogate is three malformed bytes", "\xED\xA0\x80", 3},
        {"an overlong form", "\xC0\xAF", 2},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(data::utf16Length(c.text), c.units);
    }
}

// The chat's limit with a realistic history: every part of a long paste stays within it.
TEST(MessagePartsTest, ALongHistoryMakesPartsWithinTheDefaultSize) {
    std::string commands;
    for (int i = 0; i < 300; ++i) {
        // A line is 64 to 66 units long, depending on the digits of the number, but 74 to 76
        // bytes, so a split that counted bytes would cut too early and fail the fullness check
        // below.
        commands +=
            "!dkp [add] [Anna,Bo,Zoë,Ærwen,Владимир] [" + std::to_string(i) + "] [-] [On Time Bonus]\n";
    }
    const data::MessageParts split = data::splitIntoParts(commands, data::kDefaultPartSize);
    // With a single part the fullness check in the loop would never run.
    ASSERT_GT(split.parts.size(), 1U);
    std::string joined;
    for (std::size_t index = 0; index < split.parts.size(); ++index) {
        const data::MessagePart& part = split.parts[index];
        EXPECT_LE(part.length, data::kDefaultPartSize);
        EXPECT_EQ(part.length, data::utf16Length(data::partText(commands, part)));
        if (index + 1 < split.parts.size()) {
            // The next line would not have fitted.
            const data::MessagePart& next = split.parts[index + 1];
            // begin is a byte offset into commands. Every generated line ends in a line feed, so
            // find succeeds, and the + 1 takes the line feed in.
            const std::size_t nextLineEnd = commands.find('\n', next.begin) + 1;
            EXPECT_GT(part.length + data::utf16Length(commands.substr(next.begin, nextLineEnd - next.begin)),
                      data::kDefaultPartSize);
        }
        joined += data::partText(commands, part);
    }
    EXPECT_EQ(joined, commands);
}

}  // namespace
