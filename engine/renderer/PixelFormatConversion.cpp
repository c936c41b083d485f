/*
 * Converts a block of pixels between formats and leaves the result in a ConvertedPixels, which
 * either views the input bytes or owns a new buffer. convertDataToFormat looks the pair of formats
 * up in kConversions, where nearly every entry joins a source reader and a target writer through
 * 8-bit channels. When no conversion is needed, known or possible, the input is handed back as a
 * view. The returned format says what the bytes really are, so callers must compare it with the
 * one they asked for.
 */
#include "engine/renderer/PixelFormatConversion.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

#include "engine/platform/Log.h"

namespace engine {

// Points at bytes without copying them, so outside data must outlive this object's use of it. The
// owned buffer is freed unless the data lies inside it, as happens when an earlier result is
// passed in again with the same object; freeing it then would leave the view dangling.
void ConvertedPixels::viewInput(const unsigned char* data, std::size_t length) {
    if (!holds(data)) {
        _ownedData.reset();
        _ownedLength = 0;
    }
    _data = data;
    _length = length;
}

// Takes over the buffer and views it from the start. The move frees the previous buffer, so
// nothing may still need to read from that one.
void ConvertedPixels::adoptBuffer(std::unique_ptr<unsigned char[]> buffer, std::size_t length) {
    _ownedData = std::move(buffer);
    _ownedLength = length;
    _data = _ownedData.get();
    _length = length;
}

// True for addresses from the buffer's first byte up to, but not including, its end. std::less
// orders unrelated pointers consistently, which the plain < operator does not promise.
bool ConvertedPixels::holds(const unsigned char* p) const {
    const unsigned char* begin = _ownedData.get();
    return begin != nullptr && !std::less<>()(p, begin) && std::less<>()(p, begin + _ownedLength);
}

namespace {

using backend::PixelFormat;

// The common form between readers and writers, which lets any source be paired with any target.
struct Channels {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    std::uint8_t a;
};

// The weights add up to 1000 and the 500 rounds to nearest, so the result cannot exceed 255: white
// gives 255500 / 1000 = 255 and pure red 76745 / 1000 = 76.
std::uint8_t luminance(const Channels& c) {
    return static_cast<std::uint8_t>((299u * c.r + 587u * c.g + 114u * c.b + 500u) / 1000u);
}

// Copied bytewise because a pixel pointer need not be aligned for 16-bit access. The value is in
// the machine's own byte order, as in store16.
std::uint16_t load16(const unsigned char* p) {
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Bits above the lowest 16 are dropped, which rotateRgb5a1ToBgr5a1 relies on.
void store16(unsigned char* p, unsigned v) {
    const auto narrow = static_cast<std::uint16_t>(v);
    std::memcpy(p, &narrow, sizeof narrow);
}

// Sources: each reads one pixel into 8-bit channels.

struct FromRgba8888 {
    static constexpr std::size_t kBytes = 4;
    static Channels read(const unsigned char* p) { return {p[0], p[1], p[2], p[3]}; }
};

struct FromBgra8888 {
    static constexpr std::size_t kBytes = 4;
    static Channels read(const unsigned char* p) { return {p[2], p[1], p[0], p[3]}; }
};

struct FromRgb888 {
    static constexpr std::size_t kBytes = 3;
    // With no alpha in the source, the pixel counts as opaque.
    static Channels read(const unsigned char* p) { return {p[0], p[1], p[2], 255}; }
};

struct FromI8 {
    static constexpr std::size_t kBytes = 1;
    static Channels read(const unsigned char* p) { return {p[0], p[0], p[0], 255}; }
};

struct FromAi88 {
    static constexpr std::size_t kBytes = 2;
    static Channels read(const unsigned char* p) { return {p[0], p[0], p[0], p[1]}; }
};

// The low bits of each widened channel stay zero: the values are the 5- and 6-bit fields
// shifted into place, not rescaled to 0..255.
struct FromRgb565 {
    static constexpr std::size_t kBytes = 2;
    static Channels read(const unsigned char* p) {
        // Red sits in the top 5 bits, green in the middle 6 and blue in the low 5. White, 0xFFFF,
        // therefore reads as 248, 252, 248.
        const unsigned v = load16(p);
        return {static_cast<std::uint8_t>((v >> 8) & 0xF8), static_cast<std::uint8_t>((v >> 3) & 0xFC),
                static_cast<std::uint8_t>((v << 3) & 0xF8), 255};
    }
};

struct FromRgb5a1 {
    static constexpr std::size_t kBytes = 2;
    static Channels read(const unsigned char* p) {
        const unsigned v = load16(p);
        // Five bits each of red, green and blue from the top, then alpha in bit 0. Alpha alone is
        // stretched to the full range: 0x07C1 reads as 0, 248, 0 with alpha 255.
        return {static_cast<std::uint8_t>((v >> 8) & 0xF8), static_cast<std::uint8_t>((v >> 3) & 0xF8),
                static_cast<std::uint8_t>((v << 2) & 0xF8), static_cast<std::uint8_t>((v & 1) ? 255 : 0)};
    }
};

// Targets: each packs 8-bit channels into one pixel.

struct ToRgba8888 {
    static constexpr std::size_t kBytes = 4;
    static void write(unsigned char* p, const Channels& c) {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
};

struct ToRgb888 {
    static constexpr std::size_t kBytes = 3;
    // Alpha is dropped without being blended into the colour.
    static void write(unsigned char* p, const Channels& c) {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
};

struct ToA8 {
    static constexpr std::size_t kBytes = 1;
    static void write(unsigned char* p, const Channels& c) { p[0] = c.a; }
};

// Also the A8 target of RGB888 data: with no alpha in the source, the luminance becomes the alpha.
struct ToLuminance8 {
    static constexpr std::size_t kBytes = 1;
    static void write(unsigned char* p, const Channels& c) { p[0] = luminance(c); }
};

struct ToAi88 {
    static constexpr std::size_t kBytes = 2;
    static void write(unsigned char* p, const Channels& c) {
        p[0] = luminance(c);
        p[1] = c.a;
    }
};

struct ToRgb565 {
    static constexpr std::size_t kBytes = 2;
    static void write(unsigned char* p, const Channels& c) {
        // Low bits are cut off, not rounded: 255, 128, 0 packs to 31, 32, 0, which is 0xFC00.
        store16(p, ((c.r >> 3u) << 11) | ((c.g >> 2u) << 5) | (c.b >> 3u));
    }
};

struct ToRgba4444 {
    static constexpr std::size_t kBytes = 2;
    static void write(unsigned char* p, const Channels& c) {
        // Keeps the top 4 bits of each channel, red highest: 255, 128, 0 with alpha 255 becomes
        // 0xF80F.
        store16(p, ((c.r >> 4u) << 12) | ((c.g >> 4u) << 8) | ((c.b >> 4u) << 4) | (c.a >> 4u));
    }
};

struct ToRgb5a1 {
    static constexpr std::size_t kBytes = 2;
    static void write(unsigned char* p, const Channels& c) {
        // One bit of alpha remains, so 128 and above become opaque and anything lower fully
        // transparent.
        store16(p, ((c.r >> 3u) << 11) | ((c.g >> 3u) << 6) | ((c.b >> 3u) << 1) | (c.a >> 7u));
    }
};

// BGR5A1 as the other backends store it: alpha in the top bit, then 5 bits each of red, green, blue.
struct ToBgr5a1 {
    static constexpr std::size_t kBytes = 2;
    static void write(unsigned char* p, const Channels& c) {
        // Opaque red gives 0x8000 | 0x7C00 = 0xFC00.
        store16(p, ((c.a >> 7u) << 15) | ((c.r >> 3u) << 10) | ((c.g >> 3u) << 5) | (c.b >> 3u));
    }
};

using ConvertFunction = void (*)(const unsigned char* source, unsigned char* target, std::size_t pixelCount);

// The single loop behind all the paired conversions, instantiated per pair so that the format is
// not tested for each pixel. Both blocks must hold pixelCount pixels of their format, and they
// must not overlap, since a wider target would overwrite pixels not yet read.
template <class Source, class Target>
void convertPixels(const unsigned char* source, unsigned char* target, std::size_t pixelCount) {
    for (std::size_t i = 0; i < pixelCount; ++i) {
        Target::write(target + i * Target::kBytes, Source::read(source + i * Source::kBytes));
    }
}

// RGB5A1 and BGR5A1 hold the same fields; moving the alpha bit from the bottom to the top is a
// rotation of the whole 16-bit value.
void rotateRgb5a1ToBgr5a1(const unsigned char* source, unsigned char* target, std::size_t pixelCount) {
    for (std::size_t i = 0; i < pixelCount; ++i) {
        const unsigned v = load16(source + 2 * i);
        // Opaque red 0xF801 becomes 0x7C00 from the right shift plus 0x8000 from the alpha bit,
        // 0xFC00, the value ToBgr5a1 writes for it.
        store16(target + 2 * i, (v >> 1) | (v << 15));
    }
}

// One table row. The byte sizes determine the pixel count and the output buffer before convert
// runs, so they have to match what convert reads and writes.
struct Conversion {
    PixelFormat from;
    PixelFormat to;
    std::size_t sourceBytes;
    std::size_t targetBytes;
    ConvertFunction convert;
};

// Takes the sizes and the function from the same two types, so a row built here cannot have them
// disagree.
template <class Source, class Target>
constexpr Conversion conversion(PixelFormat from, PixelFormat to) {
    return {from, to, Source::kBytes, Target::kBytes, &convertPixels<Source, Target>};
}

// clang-format off
constexpr Conversion kConversions[] = {
    conversion<FromRgba8888, ToRgb888>(PixelFormat::RGBA8888, PixelFormat::RGB888),
    conversion<FromRgba8888, ToRgb565>(PixelFormat::RGBA8888, PixelFormat::RGB565),
    conversion<FromRgba8888, ToA8>(PixelFormat::RGBA8888, PixelFormat::A8),
    conversion<FromRgba8888, ToLuminance8>(PixelFormat::RGBA8888, PixelFormat::I8),
    conversion<FromRgba8888, ToAi88>(PixelFormat::RGBA8888, PixelFormat::AI88),
    conversion<FromRgba8888, ToRgba4444>(PixelFormat::RGBA8888, PixelFormat::RGBA4444),
    conversion<FromRgba8888, ToRgb5a1>(PixelFormat::RGBA8888, PixelFormat::RGB5A1),
    conversion<FromRgba8888, ToRgb565>(PixelFormat::RGBA8888, PixelFormat::B5G6R5),
    conversion<FromRgba8888, ToBgr5a1>(PixelFormat::RGBA8888, PixelFormat::BGR5A1),
    conversion<FromRgba8888, ToRgba4444>(PixelFormat::RGBA8888, PixelFormat::ABGR4),

    conversion<FromRgb888, ToRgba8888>(PixelFormat::RGB888, PixelFormat::RGBA8888),
    conversion<FromRgb888, ToRgb565>(PixelFormat::RGB888, PixelFormat::RGB565),
    conversion<FromRgb888, ToLuminance8>(PixelFormat::RGB888, PixelFormat::A8),
    conversion<FromRgb888, ToLuminance8>(PixelFormat::RGB888, PixelFormat::I8),
    conversion<FromRgb888, ToAi88>(PixelFormat::RGB888, PixelFormat::AI88),
    conversion<FromRgb888, ToRgba4444>(PixelFormat::RGB888, PixelFormat::RGBA4444),
    conversion<FromRgb888, ToRgb5a1>(PixelFormat::RGB888, PixelFormat::RGB5A1),
    conversion<FromRgb888, ToRgb565>(PixelFormat::RGB888, PixelFormat::B5G6R5),
    conversion<FromRgb888, ToBgr5a1>(PixelFormat::RGB888, PixelFormat::BGR5A1),
    conversion<FromRgb888, ToRgba4444>(PixelFormat::RGB888, PixelFormat::ABGR4),

    conversion<FromI8, ToRgba8888>(PixelFormat::I8, PixelFormat::RGBA8888),
    conversion<FromI8, ToRgb888>(PixelFormat::I8, PixelFormat::RGB888),
    conversion<FromI8, ToRgb565>(PixelFormat::I8, PixelFormat::RGB565),
    conversion<FromI8, ToAi88>(PixelFormat::I8, PixelFormat::AI88),
    conversion<FromI8, ToRgba4444>(PixelFormat::I8, PixelFormat::RGBA4444),
    conversion<FromI8, ToRgb5a1>(PixelFormat::I8, PixelFormat::RGB5A1),
    conversion<FromI8, ToRgb565>(PixelFormat::I8, PixelFormat::B5G6R5),
    conversion<FromI8, ToBgr5a1>(PixelFormat::I8, PixelFormat::BGR5A1),
    conversion<FromI8, ToRgba4444>(PixelFormat::I8, PixelFormat::ABGR4),

    conversion<FromAi88, ToRgba8888>(PixelFormat::AI88, PixelFormat::RGBA8888),
    conversion<FromAi88, ToRgb888>(PixelFormat::AI88, PixelFormat::RGB888),
    conversion<FromAi88, ToRgb565>(PixelFormat::AI88, PixelFormat::RGB565),
    conversion<FromAi88, ToA8>(PixelFormat::AI88, PixelFormat::A8),
    conversion<FromAi88, ToLuminance8>(PixelFormat::AI88, PixelFormat::I8),
    conversion<FromAi88, ToRgba4444>(PixelFormat::AI88, PixelFormat::RGBA4444),
    conversion<FromAi88, ToRgb5a1>(PixelFormat::AI88, PixelFormat::RGB5A1),
    conversion<FromAi88, ToRgb565>(PixelFormat::AI88, PixelFormat::B5G6R5),
    conversion<FromAi88, ToBgr5a1>(PixelFormat::AI88, PixelFormat::BGR5A1),
    conversion<FromAi88, ToRgba4444>(PixelFormat::AI88, PixelFormat::ABGR4),

    conversion<FromRgb565, ToRgba8888>(PixelFormat::RGB565, PixelFormat::RGBA8888),
    conversion<FromRgb5a1, ToRgba8888>(PixelFormat::RGB5A1, PixelFormat::RGBA8888),
    {PixelFormat::RGB5A1, PixelFormat::BGR5A1, 2, 2, &rotateRgb5a1ToBgr5a1},
    conversion<FromBgra8888, ToRgba8888>(PixelFormat::BGRA8888, PixelFormat::RGBA8888),
};
// clang-format on

// Pairs whose bytes are already valid in the target format: the input is handed back as it is.
bool isReinterpretation(PixelFormat from, PixelFormat to) {
    // I8 and A8 are both one byte per pixel, so intensity simply serves as alpha. B5G6R5 shares
    // the RGB565 layout, as the table shows by writing both with ToRgb565. Only these directions
    // count; A8 to I8 is not covered.
    return (from == PixelFormat::I8 && to == PixelFormat::A8) ||
           (from == PixelFormat::RGB565 && to == PixelFormat::B5G6R5);
}

// A linear search is enough, since it runs once per block of pixels. Null means that the pair has
// no conversion.
const Conversion* findConversion(PixelFormat from, PixelFormat to) {
    for (const Conversion& c : kConversions) {
        if (c.from == from && c.to == to) {
            return &c;
        }
    }
    return nullptr;
}

// Shared exit for every case that makes no new buffer; reported is the format the unchanged bytes
// are to be read as.
PixelFormat handBackInput(const unsigned char* data, std::size_t dataLength, PixelFormat reported,
                          ConvertedPixels& out) {
    out.viewInput(data, dataLength);
    return reported;
}

}  // namespace

PixelFormat convertDataToFormat(const unsigned char* data, std::size_t dataLength, PixelFormat from,
                                PixelFormat to, ConvertedPixels& out) {
    // Auto asks for no particular format, so the source format is kept.
    if (to == from || to == PixelFormat::Auto) {
        return handBackInput(data, dataLength, from, out);
    }
    if (isReinterpretation(from, to)) {
        return handBackInput(data, dataLength, to, out);
    }
    const Conversion* conversion = findConversion(from, to);
    // An RGBA4444 source, for example, has no row and comes back unchanged, still reported as
    // RGBA4444.
    if (conversion == nullptr) {
        return handBackInput(data, dataLength, from, out);
    }
    // A trailing partial pixel is ignored: 10 bytes of RGB888 make 3 pixels, hence 12 bytes of
    // RGBA8888.
    const std::size_t pixelCount = dataLength / conversion->sourceBytes;
    // Dividing the limit tests the product below without overflowing. Targets can be wider than
    // their sources, up to four times for I8 to RGBA8888.
    if (pixelCount > std::numeric_limits<std::size_t>::max() / conversion->targetBytes) {
        writeLog("convertDataToFormat: %zu pixels do not fit in memory once converted", pixelCount);
        return handBackInput(data, dataLength, from, out);
    }
    const std::size_t outLength = pixelCount * conversion->targetBytes;
    // The nothrow form reports failure as null, so the caller gets its input back instead of an
    // exception. Empty input still yields a non-null, zero-length buffer and counts as converted.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[outLength]);
    if (buffer == nullptr) {
        writeLog("convertDataToFormat: cannot allocate %zu bytes for %zu pixels", outLength, pixelCount);
        return handBackInput(data, dataLength, from, out);
    }
    // Must come before adoptBuffer: data may lie in the buffer that out already owns, and adopting
    // the new one frees it.
    conversion->convert(data, buffer.get(), pixelCount);
    out.adoptBuffer(std::move(buffer), outLength);
    return to;
}

}  // namespace engine
