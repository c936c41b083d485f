/*
 * Tests convertDataToFormat against bytes worked out by a second, purely arithmetic packer. The
 * case builders pair raw source bytes with the channel values they stand for, the packer turns
 * those channels into the target's bytes, and a shared check runs the converter and compares the
 * two. The tables of convertible pairs drive both the sweep over conversions and the sweep over
 * pairs that must hand the input back. The remaining tests pin literal pixels, buffer ownership
 * and the refusal of an oversized output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/renderer/PixelFormatConversion.h"
#include "engine/testing/LogCapture.h"

namespace {

using engine::convertDataToFormat;
using engine::ConvertedPixels;
using engine::backend::PixelFormat;
using Bytes = std::vector<unsigned char>;

// The expected values below are computed with divisions and multiplications straight from the
// packing definitions, independently of the shifts and masks of the implementation.
struct Rgba {
    // Each channel must lie in 0 to 255: the packers divide or narrow it without a range check, so
    // a larger value would spill into a neighbouring field or wrap.
    unsigned r, g, b, a;
};

// The weights add up to 1000 and the 500 rounds to nearest, so a grey keeps its value. Orange
// (255, 128, 0) gives (76245 + 75136 + 0 + 500) / 1000 = 151.
unsigned luminanceOf(const Rgba& c) { return (299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000; }

// Copies the value in the machine's own byte order, which is how the 16-bit formats are expected
// in memory.
void append16(Bytes& out, unsigned value) {
    std::uint16_t v = static_cast<std::uint16_t>(value);
    unsigned char raw[2];
    std::memcpy(raw, &v, 2);
    out.insert(out.end(), raw, raw + 2);
}

// The inverse of append16. It copies instead of casting the pointer, because a byte buffer need
// not be aligned for 16-bit reads.
unsigned read16(const unsigned char* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Division drops the low bits a field has no room for, and multiplication moves the field to its
// place. Fields never overlap, so adding them is the same as combining bits.
void appendPacked(Bytes& out, PixelFormat target, const Rgba& c) {
    switch (target) {
        case PixelFormat::RGBA8888:
            out.insert(out.end(), {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                   static_cast<unsigned char>(c.b), static_cast<unsigned char>(c.a)});
            break;
        case PixelFormat::RGB888:
            out.insert(out.end(), {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                   static_cast<unsigned char>(c.b)});
            break;
        case PixelFormat::A8:
            out.push_back(static_cast<unsigned char>(c.a));
            break;
        case PixelFormat::I8:
            out.push_back(static_cast<unsigned char>(luminanceOf(c)));
            break;
        case PixelFormat::AI88:
            out.insert(out.end(),
                       {static_cast<unsigned char>(luminanceOf(c)), static_cast<unsigned char>(c.a)});
            break;
        // Both names share one layout here, with red in the top five bits. Orange (255, 128, 0)
        // gives 31 * 2048 + 32 * 32 + 0 = 64512, which is 0xFC00.
        case PixelFormat::RGB565:
        case PixelFormat::B5G6R5:
            append16(out, (c.r / 8) * 2048 + (c.g / 4) * 32 + c.b / 8);
            break;
        case PixelFormat::RGBA4444:
        case PixelFormat::ABGR4:
            append16(out, (c.r / 16) * 4096 + (c.g / 16) * 256 + (c.b / 16) * 16 + c.a / 16);
            break;
        // Alpha keeps its top bit alone: 127 becomes 0 and 128 becomes 1.
        case PixelFormat::RGB5A1:
            append16(out, (c.r / 8) * 2048 + (c.g / 8) * 64 + (c.b / 8) * 2 + c.a / 128);
            break;
        // The same five-bit fields as RGB5A1, each one bit lower, with alpha in the top bit.
        // Opaque orange gives 32768 + 31744 + 512 = 0xFE00.
        case PixelFormat::BGR5A1:
            append16(out, (c.a / 128) * 32768 + (c.r / 8) * 1024 + (c.g / 8) * 32 + c.b / 8);
            break;
        default:
            // Without this, a target added to the tables but not here would show up merely as a
            // length mismatch.
            ADD_FAILURE() << "no packing for target " << static_cast<int>(target);
    }
}

// Pixels follow each other without row padding, so the result length is the pixel count times the
// target's pixel size.
Bytes expectedOutput(const std::vector<Rgba>& channels, PixelFormat target) {
    Bytes out;
    for (const Rgba& c : channels) {
        appendPacked(out, target, c);
    }
    return out;
}

::testing::AssertionResult sameBytes(const ConvertedPixels& actual, const Bytes& expected) {
    // Lengths are compared first so that the loop can't read past the end of the actual data.
    if (actual.length() != expected.size()) {
        return ::testing::AssertionFailure()
               << "length " << actual.length() << ", expected " << expected.size();
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (actual.data()[i] != expected[i]) {
            return ::testing::AssertionFailure()
                   << "first difference at byte " << i << ": " << int(actual.data()[i]) << ", expected "
                   << int(expected[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

// Converts and checks the produced format, ownership and every output byte.
void expectConversion(const Bytes& input, PixelFormat from, PixelFormat to, const Bytes& expected) {
    ConvertedPixels out;
    EXPECT_EQ(convertDataToFormat(input.data(), input.size(), from, to, out), to);
    EXPECT_TRUE(out.ownsData());
    // Holds for an empty result too, since the callers pass at least one input byte.
    EXPECT_NE(out.data(), input.data());
    EXPECT_TRUE(sameBytes(out, expected));
}

// Uses the number, so that values outside the enumeration can be labelled too.
std::string formatName(PixelFormat f) { return std::to_string(static_cast<int>(f)); }

// The pairs converted through the common packings (the A8 target of RGB888 is tested apart).
const std::vector<PixelFormat>& packedTargetsOf(PixelFormat from) {
    using enum PixelFormat;
    // The lists are static because the function returns references to them, which must stay valid
    // after the call.
    static const std::vector<PixelFormat> none;
    static const std::vector<PixelFormat> fromRgba8888{RGB888,   RGB565, A8,     I8,     AI88,
                                                       RGBA4444, RGB5A1, B5G6R5, BGR5A1, ABGR4};
    static const std::vector<PixelFormat> fromRgb888{RGBA8888, RGB565, I8,     AI88, RGBA4444,
                                                     RGB5A1,   B5G6R5, BGR5A1, ABGR4};
    // A8 is left out: those bytes are handed back relabelled, which isReinterpretedPair covers.
    // The RGB565 list leaves out B5G6R5 for the same reason.
    static const std::vector<PixelFormat> fromI8{RGBA8888, RGB888, RGB565, AI88, RGBA4444,
                                                 RGB5A1,   B5G6R5, BGR5A1, ABGR4};
    static const std::vector<PixelFormat> fromAi88{RGBA8888, RGB888, RGB565, A8,     I8,
                                                   RGBA4444, RGB5A1, B5G6R5, BGR5A1, ABGR4};
    static const std::vector<PixelFormat> fromRgb565{RGBA8888};
    static const std::vector<PixelFormat> fromRgb5a1{RGBA8888, BGR5A1};
    static const std::vector<PixelFormat> fromBgra8888{RGBA8888};
    switch (from) {
        case RGBA8888:
            return fromRgba8888;
        case RGB888:
            return fromRgb888;
        case I8:
            return fromI8;
        case AI88:
            return fromAi88;
        case RGB565:
            return fromRgb565;
        case RGB5A1:
            return fromRgb5a1;
        case BGRA8888:
            return fromBgra8888;
        default:
            return none;
    }
}

// The input bytes and the channels describe the same pixels in the same order: entry i of channels
// is what pixel i of the input should decode to.
struct SourceCase {
    const char* name;
    PixelFormat from;
    Bytes input;
    std::vector<Rgba> channels;
};

// All 65536 16-bit values of a source, in the machine's byte order.
Bytes everySixteenBitValue() {
    Bytes bytes;
    for (unsigned v = 0; v < 65536; ++v) {
        append16(bytes, v);
    }
    return bytes;
}

// The first byte of a pixel is intensity and the second is alpha. Running through all 16-bit
// values yields each byte pair once, whatever the machine's byte order.
SourceCase ai88Case() {
    SourceCase c{"AI88, every intensity and alpha", PixelFormat::AI88, everySixteenBitValue(), {}};
    for (std::size_t i = 0; i < c.input.size(); i += 2) {
        c.channels.push_back({c.input[i], c.input[i], c.input[i], c.input[i + 1]});
    }
    return c;
}

// Channels are widened by multiplying, with the low bits left at zero, so the largest value 0xFFFF
// becomes (248, 252, 248) and not pure white. The source has no alpha, so pixels are opaque.
SourceCase rgb565Case() {
    SourceCase c{"RGB565, every value", PixelFormat::RGB565, everySixteenBitValue(), {}};
    for (unsigned v = 0; v < 65536; ++v) {
        const unsigned red5 = v / 2048, green6 = (v / 32) % 64, blue5 = v % 32;
        c.channels.push_back({red5 * 8, green6 * 4, blue5 * 8, 255});
    }
    return c;
}

// The lowest bit is alpha and widens to 0 or 255. For example, 0xFC01 splits into red 31, green
// 16, blue 0 and alpha 1, giving (248, 128, 0, 255).
SourceCase rgb5a1Case() {
    SourceCase c{"RGB5A1, every value", PixelFormat::RGB5A1, everySixteenBitValue(), {}};
    for (unsigned v = 0; v < 65536; ++v) {
        const unsigned red5 = v / 2048, green5 = (v / 64) % 32, blue5 = (v / 2) % 32;
        c.channels.push_back({red5 * 8, green5 * 8, blue5 * 8, v % 2 == 1 ? 255u : 0u});
    }
    return c;
}

// Red, green and blue all take the intensity, so the luminance of the pixel is the intensity again
// and packing to AI88 loses nothing.
SourceCase i8Case() {
    SourceCase c{"I8, every intensity", PixelFormat::I8, {}, {}};
    for (unsigned i = 0; i < 256; ++i) {
        c.input.push_back(static_cast<unsigned char>(i));
        c.channels.push_back({i, i, i, 255});
    }
    return c;
}

// Pixels of the 32- and 24-bit sources: every value of every channel, in many combinations, so
// each bit of each packing is seen both set and clear beside varied neighbours.
std::vector<Rgba> channelSweep() {
    std::vector<Rgba> pixels;
    for (unsigned v = 0; v < 65536; ++v) {
        // Red and green run through all 65536 pairs, while blue and alpha are mixed from them. For
        // v = 258, red is 2, green 1, blue 2 * 7 + 13 = 27 and alpha 2 ^ 1 ^ 32 = 35.
        const unsigned r = v % 256, g = v / 256;
        pixels.push_back({r, g, (r * 7 + g * 13) % 256, (r ^ g ^ (v >> 3)) % 256});
    }
    return pixels;
}

SourceCase rgba8888Case() {
    SourceCase c{"RGBA8888, channel sweep", PixelFormat::RGBA8888, {}, channelSweep()};
    for (const Rgba& p : c.channels) {
        c.input.insert(c.input.end(), {static_cast<unsigned char>(p.r), static_cast<unsigned char>(p.g),
                                       static_cast<unsigned char>(p.b), static_cast<unsigned char>(p.a)});
    }
    return c;
}

// Writes the sweep with blue first in memory, while channels stay in red, green, blue order. A
// converter that failed to swap would differ wherever red and blue are unequal.
SourceCase bgra8888Case() {
    SourceCase c{"BGRA8888, channel sweep", PixelFormat::BGRA8888, {}, channelSweep()};
    for (const Rgba& p : c.channels) {
        c.input.insert(c.input.end(), {static_cast<unsigned char>(p.b), static_cast<unsigned char>(p.g),
                                       static_cast<unsigned char>(p.r), static_cast<unsigned char>(p.a)});
    }
    return c;
}

SourceCase rgb888Case() {
    SourceCase c{"RGB888, channel sweep", PixelFormat::RGB888, {}, channelSweep()};
    // The loop takes references to non-const pixels because it also rewrites the expected alpha:
    // the three input bytes carry none, so the output must be opaque.
    for (Rgba& p : c.channels) {
        c.input.insert(c.input.end(), {static_cast<unsigned char>(p.r), static_cast<unsigned char>(p.g),
                                       static_cast<unsigned char>(p.b)});
        p.a = 255;
    }
    return c;
}

TEST(PixelFormatConversion, EverySupportedPairProducesTheTargetPacking) {
    // Each source brings its own list of targets, so a new convertible pair needs an entry in
    // packedTargetsOf to be tested here.
    for (const SourceCase& c :
         {ai88Case(), rgb565Case(), rgb5a1Case(), i8Case(), rgba8888Case(), bgra8888Case(), rgb888Case()}) {
        for (PixelFormat to : packedTargetsOf(c.from)) {
            SCOPED_TRACE(std::string(c.name) + " to " + formatName(to));
            expectConversion(c.input, c.from, to, expectedOutput(c.channels, to));
        }
    }
}

// Needs its own expectation because appendPacked writes the alpha channel for A8, which would be
// 255 for each of these opaque pixels. Here pure blue must give 29.
TEST(PixelFormatConversion, Rgb888ToA8StoresLuminanceAsAlpha) {
    const SourceCase c = rgb888Case();
    Bytes expected;
    for (const Rgba& p : c.channels) {
        expected.push_back(static_cast<unsigned char>(luminanceOf(p)));
    }
    expectConversion(c.input, PixelFormat::RGB888, PixelFormat::A8, expected);
}

TEST(PixelFormatConversion, Rgb5a1ToBgr5a1IsARotationByOneBit) {
    const Bytes input = everySixteenBitValue();
    ConvertedPixels out;
    ASSERT_EQ(convertDataToFormat(input.data(), input.size(), PixelFormat::RGB5A1, PixelFormat::BGR5A1, out),
              PixelFormat::BGR5A1);
    ASSERT_EQ(out.length(), input.size());
    for (unsigned v = 0; v < 65536; ++v) {
        // The lowest bit, alpha, moves to the top and the rest shift down: 0xFC01 becomes 0xFE00.
        // The mask removes what the left shift pushes above bit 15, as v is wider than 16 bits.
        ASSERT_EQ(read16(out.data() + 2 * v), ((v >> 1) | (v << 15)) & 0xFFFF) << "value " << v;
    }
}

// Expected bytes are literals, not output of appendPacked, so an error shared by that helper and
// the converter would still be caught.
struct PixelCase {
    const char* name;
    PixelFormat from;
    Bytes input;
    PixelFormat to;
    Bytes expected;
};

// Lets a table entry give a packed pixel as one number and still match memory on any byte order.
Bytes sixteen(unsigned v) {
    Bytes b;
    append16(b, v);
    return b;
}

TEST(PixelFormatConversion, KnownPixels) {
    // The partial-pixel row has seven bytes, which make two RGB888 pixels and leave 70 over. Blue
    // to A8 is (114 * 255 + 500) / 1000 = 29.
    const PixelCase cases[] = {
        {"orange to RGB565", PixelFormat::RGBA8888, {255, 128, 0, 255}, PixelFormat::RGB565, sixteen(0xFC00)},
        {"orange to RGBA4444",
         PixelFormat::RGBA8888,
         {255, 128, 0, 255},
         PixelFormat::RGBA4444,
         sixteen(0xF80F)},
        {"orange to RGB5A1", PixelFormat::RGBA8888, {255, 128, 0, 255}, PixelFormat::RGB5A1, sixteen(0xFC01)},
        {"orange to I8", PixelFormat::RGBA8888, {255, 128, 0, 255}, PixelFormat::I8, {151}},
        {"blue RGB888 to A8", PixelFormat::RGB888, {0, 0, 255}, PixelFormat::A8, {29}},
        {"white RGB565 to RGBA8888",
         PixelFormat::RGB565,
         sixteen(0xFFFF),
         PixelFormat::RGBA8888,
         {248, 252, 248, 255}},
        {"BGRA swaps red and blue", PixelFormat::BGRA8888, {1, 2, 3, 4}, PixelFormat::RGBA8888, {3, 2, 1, 4}},
        {"trailing bytes of a partial pixel are ignored",
         PixelFormat::RGB888,
         {10, 20, 30, 40, 50, 60, 70},
         PixelFormat::RGBA8888,
         {10, 20, 30, 255, 40, 50, 60, 255}},
        {"no whole pixel gives an empty result", PixelFormat::RGBA8888, {1, 2, 3}, PixelFormat::RGB888, {}},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectConversion(c.input, c.from, c.to, c.expected);
    }
}

// Adds back the one pair that packedTargetsOf leaves out. If the converter learns a new pair,
// these tables must follow, or the hand-back test will fail on it.
bool isConvertedPair(PixelFormat from, PixelFormat to) {
    const std::vector<PixelFormat>& targets = packedTargetsOf(from);
    return std::find(targets.begin(), targets.end(), to) != targets.end() ||
           (from == PixelFormat::RGB888 && to == PixelFormat::A8);
}

// In these pairs source and target have the same bit layout, so the bytes can stay as they are and
// just the reported format changes.
bool isReinterpretedPair(PixelFormat from, PixelFormat to) {
    return (from == PixelFormat::I8 && to == PixelFormat::A8) ||
           (from == PixelFormat::RGB565 && to == PixelFormat::B5G6R5);
}

// Every pair of formats, including None and values outside the table: a pair that is not
// converted hands back the input, with `from` unless the bytes are reinterpreted as `to`.
TEST(PixelFormatConversion, PairsThatAreNotConvertedHandBackTheInput) {
    // 24 bytes is a whole number of pixels at one, two, three or four bytes each, so no pair is
    // handed back merely because a pixel is incomplete.
    const Bytes input(24, 0x5A);
    for (int f = -1; f <= 25; ++f) {
        for (int t = -1; t <= 25; ++t) {
            const auto from = static_cast<PixelFormat>(f);
            const auto to = static_cast<PixelFormat>(t);
            if (f != t && isConvertedPair(from, to)) {
                continue;
            }
            SCOPED_TRACE(formatName(from) + " to " + formatName(to));
            ConvertedPixels out;
            // Equal formats count as unconverted, so the result is simply the source format.
            const PixelFormat expected = (f != t && isReinterpretedPair(from, to)) ? to : from;
            EXPECT_EQ(convertDataToFormat(input.data(), input.size(), from, to, out), expected);
            EXPECT_EQ(out.data(), input.data());
            EXPECT_EQ(out.length(), input.size());
            EXPECT_FALSE(out.ownsData());
        }
    }
}

TEST(PixelFormatConversion, NamedUnconvertedCases) {
    const Bytes input{1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* name;
        PixelFormat from;
        PixelFormat to;
        PixelFormat expected;
    };
    const Case cases[] = {
        {"RGBA8888 to Auto", PixelFormat::RGBA8888, PixelFormat::Auto, PixelFormat::RGBA8888},
        {"RGBA4444 is never a source", PixelFormat::RGBA4444, PixelFormat::RGBA8888, PixelFormat::RGBA4444},
        {"BGRA8888 only becomes RGBA8888", PixelFormat::BGRA8888, PixelFormat::RGB565, PixelFormat::BGRA8888},
        {"A8 is never a source", PixelFormat::A8, PixelFormat::RGBA8888, PixelFormat::A8},
        {"I8 bytes are valid A8 bytes", PixelFormat::I8, PixelFormat::A8, PixelFormat::A8},
        {"RGB565 bytes are valid B5G6R5 bytes", PixelFormat::RGB565, PixelFormat::B5G6R5,
         PixelFormat::B5G6R5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvertedPixels out;
        EXPECT_EQ(convertDataToFormat(input.data(), input.size(), c.from, c.to, out), c.expected);
        EXPECT_EQ(out.data(), input.data());
        EXPECT_FALSE(out.ownsData());
    }
}

// A result that reuses its input must not own it: converting a converted buffer again, the
// second result views the first one's buffer, which is freed exactly once (the sanitizer build
// reports a double free or a leak otherwise).
TEST(PixelFormatConversion, ChainedResultsFreeEachBufferOnce) {
    // One blue and one white pixel, whose luminances are 29 and 255.
    const Bytes rgb{0, 0, 255, 255, 255, 255};
    ConvertedPixels intensity;
    ASSERT_EQ(convertDataToFormat(rgb.data(), rgb.size(), PixelFormat::RGB888, PixelFormat::I8, intensity),
              PixelFormat::I8);
    ConvertedPixels alpha;
    ASSERT_EQ(
        convertDataToFormat(intensity.data(), intensity.length(), PixelFormat::I8, PixelFormat::A8, alpha),
        PixelFormat::A8);
    EXPECT_EQ(alpha.data(), intensity.data());
    EXPECT_FALSE(alpha.ownsData());
    EXPECT_TRUE(intensity.ownsData());
    EXPECT_EQ(alpha.data()[0], 29);
    EXPECT_EQ(alpha.data()[1], 255);

    // The output object here is also the owner of the input bytes, which alpha merely views. The
    // source is named I8 because A8 is never converted from. Afterwards intensity holds a
    // different buffer, so alpha must not be read any more.
    ASSERT_EQ(
        convertDataToFormat(alpha.data(), alpha.length(), PixelFormat::I8, PixelFormat::RGB888, intensity),
        PixelFormat::RGB888)
        << "an owner converting its own bytes keeps them alive until the new buffer is written";
    EXPECT_TRUE(sameBytes(intensity, Bytes{29, 29, 29, 255, 255, 255}));

    const unsigned char* own = intensity.data();
    // Nothing is converted, so the output is asked to refer to the buffer it already owns. It must
    // stay the owner: becoming a plain view would leak the buffer, and freeing it first would
    // leave a dangling pointer.
    EXPECT_EQ(convertDataToFormat(own, intensity.length(), PixelFormat::RGB888, PixelFormat::Auto, intensity),
              PixelFormat::RGB888);
    EXPECT_EQ(intensity.data(), own);
    EXPECT_TRUE(intensity.ownsData());
    EXPECT_TRUE(sameBytes(intensity, Bytes{29, 29, 29, 255, 255, 255}));
}

TEST(PixelFormatConversion, OutputTooLargeForMemoryIsRefusedWithALogLine) {
    engine::testing::LogCapture log;
    const unsigned char pixel = 7;
    ConvertedPixels out;
    // One byte really exists, so the converter must refuse from the length alone, before reading
    // pixels. At four output bytes per pixel the size can't be represented in size_t.
    const std::size_t claimedLength = std::numeric_limits<std::size_t>::max();
    const PixelFormat produced =
        convertDataToFormat(&pixel, claimedLength, PixelFormat::I8, PixelFormat::RGBA8888, out);
    EXPECT_EQ(produced, PixelFormat::I8);
    EXPECT_EQ(out.data(), &pixel);
    EXPECT_FALSE(out.ownsData());
    EXPECT_EQ(log.text(), "convertDataToFormat: " + std::to_string(claimedLength) +
                              " pixels do not fit in memory once converted\n");
}

}  // namespace
