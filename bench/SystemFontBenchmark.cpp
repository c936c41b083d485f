// Cost of rasterizing label texts with the system-font rasterizer, beside FreeType alone
// drawing the same glyphs into a bare coverage buffer (no layout, no colour, no font lookup).
// The "ratio" counter is the rasterizer's time per text set over the bare rendering's; the
// rasterizer keeps the glyphs of its current font and size, which the cold runs defeat.
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/base/Utf8.h"
#include "engine/platform/SystemFontRasterizer.h"

namespace {

constexpr const char* kLiberationSansFile = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
constexpr int kPixelSize = 32;

const std::vector<std::string>& buttonTexts() {
    static const std::vector<std::string> texts = {"Import names translations CSV", "Import loot entries XML",
                                                   "Import DKP entries XML"};
    return texts;
}

// 200 characters of prose, as long as a wrapped help text.
const std::vector<std::string>& paragraph() {
    static const std::vector<std::string> text = {
        "Export the loot history from the raid-points addon, then choose the file here. Every "
        "record becomes one bot command; the commands go to the clipboard, ready for the guild's "
        "chat channel today."};
    return text;
}

// Holds one FreeType library and one face for its whole life, so opening the font file is never
// part of what draw costs. draw dereferences the face, so ready() has to be true before it is
// called.
class BareFreeType {
public:
    BareFreeType() {
        FT_Init_FreeType(&_library);
        FT_New_Face(_library, kLiberationSansFile, 0, &_face);
        // A width of 0 makes FreeType use the height for both directions.
        if (_face) FT_Set_Pixel_Sizes(_face, 0, kPixelSize);
    }
    ~BareFreeType() {
        // The face goes first: FT_Done_FreeType also destroys the faces of its library, and _face
        // would then point at freed memory.
        if (_face) FT_Done_Face(_face);
        FT_Done_FreeType(_library);
    }
    bool ready() const { return _face != nullptr; }

    // Renders every glyph and copies its coverage onto one baseline of a buffer as wide as
    // the advances need.
    std::size_t draw(const std::string& text) {
        const std::u32string codePoints = engine::decodeUtf8Replacing(text);
        // The baseline lies at row 32 of 64, which leaves 32 rows above it and 32 below for
        // descenders.
        const int height = kPixelSize * 2;
        // One pixel size per code point, counted after decoding so that multi-byte characters
        // count once. The 29 characters of the first button text give 29 * 32 = 928 columns, so a
        // buffer of 928 * 64 = 59392 bytes.
        const int width = static_cast<int>(codePoints.size()) * kPixelSize;
        // Clears the coverage of the previous text but keeps the vector's capacity, so repeated
        // draws stop allocating once the longest text has been drawn.
        _buffer.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        int pen = 0;
        for (const char32_t codePoint : codePoints) {
            // Loading and rendering share the face's single glyph slot, which the next load
            // overwrites, so the bitmap is copied out within the same round. A glyph that fails is
            // skipped without moving the pen.
            if (FT_Load_Char(_face, codePoint, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot slot = _face->glyph;
            const int x0 = pen + slot->bitmap_left;
            // bitmap_top counts upwards from the baseline while rows count downwards: a glyph with
            // bitmap_top 23 starts at row 32 - 23 = 9.
            const int y0 = kPixelSize - slot->bitmap_top;
            for (unsigned row = 0; row < slot->bitmap.rows; ++row) {
                for (unsigned column = 0; column < slot->bitmap.width; ++column) {
                    const int x = x0 + static_cast<int>(column);
                    const int y = y0 + static_cast<int>(row);
                    // A negative bitmap_left at pen 0, or a glyph taller than the buffer allows,
                    // would otherwise write outside it.
                    if (x < 0 || y < 0 || x >= width || y >= height) continue;
                    _buffer[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)] =
                        slot->bitmap
                            .buffer[static_cast<int>(row) * slot->bitmap.pitch + static_cast<int>(column)];
                }
            }
            // The advance is in 1/64 pixel; the shift drops the fraction, so 1138 becomes 17
            // pixels.
            pen += static_cast<int>(slot->advance.x >> 6);
        }
        return _buffer.size();
    }

private:
    FT_Library _library = nullptr;
    FT_Face _face = nullptr;
    std::vector<std::uint8_t> _buffer;
};

std::size_t rasterizeAll(const std::vector<std::string>& texts, const engine::SystemFontDefinition& def) {
    std::size_t bytes = 0;
    for (const std::string& text : texts) {
        int width = 0;
        int height = 0;
        bool premultiplied = false;
        bytes += engine::rasterizeSystemFontText(text, def, engine::RasterTextAlign::TopLeft, width, height,
                                                 premultiplied)
                     .size();
    }
    return bytes;
}

// Averages 200 passes over the set, which spreads the buffer's first allocations thinly. The byte
// total exists only to give DoNotOptimize a result that depends on the drawing.
double bareSecondsPerSet(BareFreeType& bare, const std::vector<std::string>& texts) {
    constexpr int kRepetitions = 200;
    const auto start = std::chrono::steady_clock::now();
    std::size_t bytes = 0;
    for (int repetition = 0; repetition < kRepetitions; ++repetition) {
        for (const std::string& text : texts) bytes += bare.draw(text);
    }
    benchmark::DoNotOptimize(bytes);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRepetitions;
}

// With `cold`, every iteration changes the size by one pixel, so no glyph drawn before is
// reused: the cost of a label's first rasterization.
void rasterizeBeside(benchmark::State& state, const std::vector<std::string>& texts, engine::Size dimensions,
                     bool cold) {
    BareFreeType freeType;
    if (!freeType.ready()) {
        state.SkipWithError("Liberation Sans is not installed (fonts-liberation)");
        return;
    }
    engine::SystemFontDefinition def;
    def.fontName = "arial";
    def.fontSize = kPixelSize;
    def.dimensions = dimensions;
    // Measured before the state loop starts, so it stays out of the benchmark's own time.
    const double bare = bareSecondsPerSet(freeType, texts);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The size alternates 32, 33, 32 and so on, with 33 first. The bare time it is compared
        // with is always taken at 32.
        if (cold) def.fontSize = def.fontSize == kPixelSize ? kPixelSize + 1 : kPixelSize;
        benchmark::DoNotOptimize(rasterizeAll(texts, def));
    }
    // The iteration count is read after the loop, when it is the number of rounds that the clock
    // covers.
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                        static_cast<double>(state.iterations());
    state.counters["bare_us"] = bare * 1e6;
    state.counters["ratio"] = ours / bare;
}

void threeButtonTexts(benchmark::State& state) { rasterizeBeside(state, buttonTexts(), {0, 0}, false); }
BENCHMARK(threeButtonTexts)->Unit(benchmark::kMicrosecond);

void threeButtonTextsCold(benchmark::State& state) { rasterizeBeside(state, buttonTexts(), {0, 0}, true); }
BENCHMARK(threeButtonTextsCold)->Unit(benchmark::kMicrosecond);

void wrappedParagraph(benchmark::State& state) { rasterizeBeside(state, paragraph(), {400, 0}, false); }
BENCHMARK(wrappedParagraph)->Unit(benchmark::kMicrosecond);

void wrappedParagraphCold(benchmark::State& state) { rasterizeBeside(state, paragraph(), {400, 0}, true); }
BENCHMARK(wrappedParagraphCold)->Unit(benchmark::kMicrosecond);

// Puts the bare drawing under the benchmark's own timer, a cross-check for the bare_us counter of
// the button runs. The face is opened outside the timed loop.
void bareFreeTypeButtons(benchmark::State& state) {
    BareFreeType bare;
    for (auto _ : state) {
        for (const std::string& text : buttonTexts()) benchmark::DoNotOptimize(bare.draw(text));
    }
}
BENCHMARK(bareFreeTypeButtons)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
