// System-font text on Linux: FreeType glyphs from the face FreeTypeFontContext resolves, laid
// out in lines the way GDI's DrawText lays them out on Windows, so labels measure alike.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "engine/base/Utf8.h"
#include "engine/platform/Log.h"
#include "engine/platform/SystemFontRasterizer.h"
#include "engine/platform/linux/FreeTypeFontContext.h"

namespace engine {
namespace {

// One glyph of a finished line. `x` counts whole pixels from the line's own left edge, so
// alignment is added only when drawing. The glyph pointer is borrowed from the font context and is
// not freed here.
struct PlacedGlyph {
    const RenderedGlyph* glyph;
    int x;
};

struct TextLine {
    std::vector<PlacedGlyph> glyphs;
    int width = 0;
};

bool isLineBreak(char32_t c) { return c == U'\n' || c == U'\r'; }
// These characters get no glyph and no width. When paragraphs are not split this covers line
// breaks too, so "a\nb" is then laid out as "ab".
bool isInvisibleControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// Paragraphs end at "\r\n", "\r" or "\n" when lines may break; otherwise the whole text is one.
std::vector<std::u32string_view> paragraphsOf(std::u32string_view text, bool breakLines) {
    // The views point into the caller's text, which must outlive them.
    std::vector<std::u32string_view> paragraphs;
    if (!breakLines) {
        paragraphs.push_back(text);
        return paragraphs;
    }
    // `start` marks the paragraph being collected. "a\n\nb" gives "a", "" and "b", "a\n" gives
    // only "a", and an empty text still gives one empty paragraph.
    std::size_t start = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (!isLineBreak(text[index])) continue;
        paragraphs.push_back(text.substr(start, index - start));
        // Steps over the second half of "\r\n"; otherwise the pair would count twice and put an
        // empty paragraph between two lines.
        if (text[index] == U'\r' && index + 1 < text.size() && text[index + 1] == U'\n') ++index;
        start = index + 1;
    }
    // As in GDI, a break that ends the text starts no further line.
    if (start < text.size() || paragraphs.empty()) paragraphs.push_back(text.substr(start));
    return paragraphs;
}

struct PenGlyph {
    char32_t codePoint;
    const RenderedGlyph* glyph;
    FT_Pos pen;  // 26.6 pixels from the paragraph's start, kerning included
};

// Pens are kept unrounded and relative to the paragraph, so the width of any run of glyphs is a
// subtraction and wrapping need not ask the font again.
std::vector<PenGlyph> penPositions(FreeTypeFontContext& context, std::u32string_view paragraph) {
    std::vector<PenGlyph> glyphs;
    glyphs.reserve(paragraph.size());
    FT_Pos pen = 0;
    // Nothing stands before the first glyph, so its kerning is asked for with index 0 on the left.
    FT_UInt previous = 0;
    for (const char32_t codePoint : paragraph) {
        if (isInvisibleControl(codePoint)) continue;
        const RenderedGlyph* glyph = context.glyphFor(codePoint);
        // A character without a glyph leaves `pen` and `previous` alone, so its two neighbours are
        // kerned against each other.
        if (!glyph) continue;
        pen += context.kerning(previous, glyph->index);
        glyphs.push_back({codePoint, glyph, pen});
        pen += glyph->advance;
        previous = glyph->index;
    }
    return glyphs;
}

// Rounds 26.6 units to the nearest pixel by adding half a pixel first: 95 gives 1 and 96 gives 2.
int roundedPixels(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

TextLine lineOf(const std::vector<PenGlyph>& glyphs, std::size_t begin, std::size_t end, bool trimSpaces) {
    TextLine line;
    if (begin >= end) return line;
    // Subtracting the first pen before rounding starts the line at 0 and keeps rounding errors
    // from adding up: glyphs 1.5 pixels apart land at 0, 2 and 3.
    const FT_Pos origin = glyphs[begin].pen;
    // `last` limits only the measured width. Trimmed spaces are still placed in the line, and a
    // line of nothing but trimmed spaces has width 0.
    std::size_t last = end;
    while (trimSpaces && last > begin && glyphs[last - 1].codePoint == U' ') --last;
    for (std::size_t index = begin; index < end; ++index) {
        line.glyphs.push_back({glyphs[index].glyph, roundedPixels(glyphs[index].pen - origin)});
    }
    if (last > begin) {
        const PenGlyph& final = glyphs[last - 1];
        line.width = roundedPixels(final.pen + final.glyph->advance - origin);
    }
    return line;
}

// Greedy word wrap: a word that would pass `maxWidth` moves to the next line with everything
// after it; a word wider than a line stays whole on its own line. Spaces at a break end the
// line they follow and do not count toward its width.
void wrapParagraph(const std::vector<PenGlyph>& glyphs, int maxWidth, std::vector<TextLine>& lines) {
    // The limit is in 26.6 units, so words are compared with it before any rounding.
    const FT_Pos limit = static_cast<FT_Pos>(maxWidth) * 64;
    std::size_t start = 0;
    while (start < glyphs.size()) {
        std::size_t end = glyphs.size();
        // `wordStart` moves past `start` only when a word begins after a space. Until then there
        // is nothing to leave on this line, and an overlong word cannot be split.
        std::size_t wordStart = start;
        for (std::size_t index = start; index < glyphs.size(); ++index) {
            if (glyphs[index].codePoint == U' ') continue;
            if (index > start && glyphs[index - 1].codePoint == U' ') wordStart = index;
            const FT_Pos right = glyphs[index].pen + glyphs[index].glyph->advance - glyphs[start].pen;
            // With glyphs 10 pixels wide and a limit of 35, the last "b" of "aa bb" ends at 50 but
            // the first already ends at 40, so the line ends at index 3 and "bb" starts the next
            // one.
            if (right > limit && wordStart > start) {
                end = wordStart;
                break;
            }
        }
        // Only a line cut by wrapping drops its trailing spaces from the width; the last line of a
        // paragraph counts them.
        lines.push_back(lineOf(glyphs, start, end, end < glyphs.size()));
        // `end` is past `start` here, being either a later word or the end of the glyphs, so the
        // loop finishes.
        start = end;
    }
}

std::vector<TextLine> layOut(FreeTypeFontContext& context, std::u32string_view text, bool enableWrap,
                             int boxWidth) {
    std::vector<TextLine> lines;
    for (const std::u32string_view paragraph : paragraphsOf(text, enableWrap)) {
        const std::vector<PenGlyph> glyphs = penPositions(context, paragraph);
        // With wrapping on but no box width, the text still splits at line breaks while each
        // paragraph stays on one line.
        if (enableWrap && boxWidth > 0) {
            // wrapParagraph adds nothing for an empty paragraph, so the blank line is added here
            // to keep its height.
            if (glyphs.empty()) lines.emplace_back();
            wrapParagraph(glyphs, boxWidth, lines);
        } else {
            lines.push_back(lineOf(glyphs, 0, glyphs.size(), false));
        }
    }
    return lines;
}

// Pixel bounds in the bitmap; `right` and `bottom` are exclusive.
struct ClipBox {
    int left;
    int top;
    int right;
    int bottom;
};

// Copies the part of a glyph that lies inside `clip`. The clip must itself lie inside the coverage
// buffer, since nothing else bounds the writes.
void blitGlyph(const RenderedGlyph& glyph, int penX, int baseline, const ClipBox& clip,
               std::vector<std::uint8_t>& coverage, int stride) {
    const int x0 = penX + glyph.left;
    // `top` counts rows upwards from the baseline while bitmap rows run downwards, hence the
    // subtraction.
    const int y0 = baseline - glyph.top;
    // Skips the columns left of the clip: a glyph at x -3 with the clip at 0 starts at its column
    // 3. A glyph wholly outside gets an empty range.
    const int columnBegin = std::max(0, clip.left - x0);
    const int columnEnd = std::min(glyph.width, clip.right - x0);
    const int rowBegin = std::max(0, clip.top - y0);
    const int rowEnd = std::min(glyph.rows, clip.bottom - y0);
    for (int row = rowBegin; row < rowEnd; ++row) {
        const std::uint8_t* source = glyph.coverage.data() + static_cast<std::ptrdiff_t>(row) * glyph.width;
        std::uint8_t* target = coverage.data() + static_cast<std::ptrdiff_t>(y0 + row) * stride + x0;
        for (int column = columnBegin; column < columnEnd; ++column) {
            // Where glyphs overlap, the stronger coverage stays; a sum could overflow the byte.
            target[column] = std::max(target[column], source[column]);
        }
    }
}

void drawLines(const std::vector<TextLine>& lines, const TextPlacement& placement, RasterTextAlign align,
               int ascent, int lineHeight, std::vector<std::uint8_t>& coverage) {
    ClipBox clip{0, 0, placement.width, placement.height};
    if (placement.clip) {
        // Cuts the text box to the bitmap, so the clip handed to blitGlyph never reaches past the
        // buffer.
        clip = {std::max(0, placement.left), std::max(0, placement.top),
                std::min(placement.width, placement.right), std::min(placement.height, placement.bottom)};
    }
    const int textWidth = placement.right - placement.left;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const TextLine& line = lines[index];
        int lineX = placement.left;
        // 2 aligns right and 3 centres; other values stay left. In a text box 100 wide, a line of
        // 41 starts 59 or 29 pixels in.
        if (horizontalNibble(align) == 2) lineX += textWidth - line.width;
        if (horizontalNibble(align) == 3) lineX += (textWidth - line.width) / 2;
        const int baseline = placement.top + static_cast<int>(index) * lineHeight + ascent;
        for (const PlacedGlyph& placed : line.glyphs) {
            blitGlyph(*placed.glyph, lineX + placed.x, baseline, clip, coverage, placement.width);
        }
    }
}

// Writes four bytes for each coverage value. The colour is stored at full strength even where
// coverage is 0 and only alpha varies, which is why the caller reports the pixels as not
// premultiplied.
void colourPixels(const std::vector<std::uint8_t>& coverage, const SystemFontDefinition& def,
                  std::uint8_t* rgba) {
    const float alphaScale = static_cast<float>(def.fontAlpha) / 255.0f;
    for (const std::uint8_t value : coverage) {
        rgba[0] = def.fillColor.r;
        rgba[1] = def.fillColor.g;
        rgba[2] = def.fillColor.b;
        // The product is truncated: coverage 100 with a font alpha of 128 gives 50.
        rgba[3] = static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(value) * alphaScale) & 0xFF);
        rgba += 4;
    }
}

}  // namespace

Data rasterizeSystemFontText(std::string_view text, const SystemFontDefinition& def, RasterTextAlign align,
                             int& width, int& height, bool& premultiplied, int maxSide) {
    // The outputs are cleared first, so each early return leaves 0 x 0 beside the empty data; the
    // real size is stored only on success.
    width = 0;
    height = 0;
    premultiplied = false;
    if (text.empty()) return {};
    FreeTypeFontContext* context = FreeTypeFontContext::instance();
    if (!context) return {};
    // A failed setFont is only logged. Drawing goes on with the face the context holds, and stops
    // only if there is none.
    if (!context->setFont(def.fontName, def.fontSize)) {
        writeLog("Can't found font(%s), use system default", def.fontName.c_str());
    }
    if (!context->face()) return {};

    const int boxWidth = static_cast<int>(def.dimensions.width);
    const int boxHeight = static_cast<int>(def.dimensions.height);
    const std::u32string codePoints = decodeUtf8Replacing(text);
    const std::vector<TextLine> lines = layOut(*context, codePoints, def.enableWrap, boxWidth);
    int measuredWidth = 0;
    for (const TextLine& line : lines) measuredWidth = std::max(measuredWidth, line.width);
    const int lineHeight = context->lineHeight();
    const int measuredHeight = lineHeight * static_cast<int>(lines.size());

    const TextPlacement placement =
        placeMeasuredText(measuredWidth, measuredHeight, boxWidth, boxHeight, align);
    if (placement.width <= 0 || placement.height <= 0) {
        writeLog("rasterizeSystemFontText: the text measures %d x %d pixels, nothing to draw",
                 placement.width, placement.height);
        return {};
    }
    // Checked before the buffers are allocated, so an oversized text costs no pixel memory.
    if (placement.width > maxSide || placement.height > maxSide) {
        writeLog("rasterizeSystemFontText: the text needs %d x %d pixels, more than the largest side of %d",
                 placement.width, placement.height, maxSide);
        return {};
    }
    const std::size_t pixelCount =
        static_cast<std::size_t>(placement.width) * static_cast<std::size_t>(placement.height);
    Data pixels;
    std::vector<std::uint8_t> coverage;
    // Coverage takes one byte per pixel and the result four. Running out of memory in either step
    // ends in the same empty result as the other failures.
    try {
        coverage.assign(pixelCount, 0);
        pixels.resize(pixelCount * 4);
    } catch (const std::bad_alloc&) {
        writeLog("rasterizeSystemFontText: no memory for %d x %d pixels", placement.width, placement.height);
        return {};
    }
    drawLines(lines, placement, align, context->ascent(), lineHeight, coverage);
    colourPixels(coverage, def, pixels.bytes());
    width = placement.width;
    height = placement.height;
    return pixels;
}

std::string systemFontFamilyFor(const std::string& fontName) {
    FreeTypeFontContext* context = FreeTypeFontContext::instance();
    if (!context) return {};
    // The result is ignored, so the family reported is that of whichever face the context ends up
    // with. This changes the font of the shared context; rasterizeSystemFontText sets its own
    // before each layout.
    context->setFont(fontName, 0);
    const FT_Face face = context->face();
    return face && face->family_name ? face->family_name : "";
}

}  // namespace engine
