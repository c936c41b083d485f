/*
 * Pins down the rasterizer's sizes, colours, alignment, wrapping, clipping, Unicode handling and
 * refusals. The drawing tests start from arial32, change a few fields, draw through rasterize and
 * read coverage back from the alpha bytes. They largely compare one raster with another, so few
 * numbers depend on the font. The fixture's logCapture collects what was logged and has to be
 * cleared between cases that compare its whole text. Placement and alignment mapping are also
 * checked as plain functions, without drawing.
 */
#include "engine/platform/tests/SystemFontRasterizerTest.h"

#include <string>

namespace {

using engine::RasterTextAlign;
using engine::SystemFontDefinition;
using engine::testing::arial32;
using engine::testing::inkBounds;
using engine::testing::InkBounds;
using engine::testing::inkedRowsIn;
using engine::testing::kButtonText;
using engine::testing::Raster;
using engine::testing::rasterize;
using engine::testing::sameCoverageAt;
using engine::testing::SystemFontRasterizerTest;

TEST_F(SystemFontRasterizerTest, OneLineIsExactlyAsLargeAsItsTextAndOneLineHigh) {
    const Raster raster = rasterize(kButtonText, arial32());
    // Liberation Sans at 32 pixels per em: ascent 29 and descent 7.
    EXPECT_EQ(raster.height, 36);
    // The width only has to fall in a range, but the buffer below must match it exactly at four
    // bytes per pixel.
    EXPECT_GT(raster.width, 300);
    EXPECT_LT(raster.width, 400);
    ASSERT_EQ(raster.pixels.size(), static_cast<std::size_t>(raster.width * raster.height * 4));
    const InkBounds ink = inkBounds(raster);
    // Ink may begin or end up to 3 pixels inside the raster: room for the side bearings of the
    // outer glyphs, but not for real padding.
    EXPECT_LE(ink.left, 3);
    EXPECT_GE(ink.right, raster.width - 3);
    EXPECT_GE(ink.top, 1);
    EXPECT_LE(ink.bottom, raster.height);
    EXPECT_EQ(logCapture.text(), "");
}

TEST_F(SystemFontRasterizerTest, PixelsAreTheFillColourWithCoverageTimesFontAlpha) {
    // This raster's alpha serves as the plain coverage, which relies on arial32 leaving the font
    // alpha at fully opaque.
    const Raster white = rasterize("Zoë", arial32());
    SystemFontDefinition red = arial32();
    red.fillColor = {255, 0, 0};
    red.fontAlpha = 128;
    const Raster tinted = rasterize("Zoë", red);
    ASSERT_EQ(tinted.width, white.width);
    ASSERT_EQ(tinted.height, white.height);
    bool sawHalfCovered = false;
    for (std::size_t pixel = 0; pixel < tinted.pixels.size() / 4; ++pixel) {
        const std::uint8_t* rgba = tinted.pixels.bytes() + pixel * 4;
        const std::uint8_t coverage = white.pixels.bytes()[pixel * 4 + 3];
        // The full fill colour is expected even where coverage is 0, because the pixels are not
        // premultiplied: coverage and font alpha act on the alpha byte alone.
        ASSERT_EQ(rgba[0], 255);
        ASSERT_EQ(rgba[1], 0);
        ASSERT_EQ(rgba[2], 0);
        // The product is cut, not rounded: coverage 101 gives 50.7 and so an alpha of 50, while
        // full coverage of 255 gives 128.
        ASSERT_EQ(rgba[3], static_cast<int>(static_cast<float>(coverage) * (128.0f / 255.0f)));
        sawHalfCovered = sawHalfCovered || (coverage == 255 && rgba[3] == 128);
    }
    // A blank raster would pass the loop as well, so at least one fully covered pixel must have
    // turned into 128.
    EXPECT_TRUE(sawHalfCovered);
}

TEST_F(SystemFontRasterizerTest, EachAlignmentPlacesTheTextInsideItsBox) {
    const Raster alone = rasterize("Zoë", arial32());
    ASSERT_GT(alone.width, 0);
    // The room left in a 200 x 100 box decides each offset. Text 51 wide and 36 high would leave
    // 149 and 64; centring then places it at 74 and 32, as integer division drops the half pixel.
    const int spareX = 200 - alone.width;
    const int spareY = 100 - alone.height;
    struct Case {
        RasterTextAlign align;
        int offsetX;
        int offsetY;
    };
    const Case cases[] = {
        {RasterTextAlign::TopLeft, 0, 0},
        {RasterTextAlign::TopRight, spareX, 0},
        {RasterTextAlign::TopCenter, spareX / 2, 0},
        {RasterTextAlign::BottomLeft, 0, spareY},
        {RasterTextAlign::BottomRight, spareX, spareY},
        {RasterTextAlign::BottomCenter, spareX / 2, spareY},
        {RasterTextAlign::CenterLeft, 0, spareY / 2},
        {RasterTextAlign::CenterRight, spareX, spareY / 2},
        {RasterTextAlign::Center, spareX / 2, spareY / 2},
    };
    SystemFontDefinition boxed = arial32();
    boxed.dimensions = {200, 100};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        const Raster placed = rasterize("Zoë", boxed, c.align);
        ASSERT_EQ(placed.width, 200);
        ASSERT_EQ(placed.height, 100);
        EXPECT_TRUE(sameCoverageAt(alone, placed, c.offsetX, c.offsetY));
        // sameCoverageAt looks only at the area under the text. Comparing the ink bounds too
        // catches stray ink elsewhere in the box, which would widen them.
        const InkBounds expected{inkBounds(alone).left + c.offsetX, inkBounds(alone).top + c.offsetY,
                                 inkBounds(alone).right + c.offsetX, inkBounds(alone).bottom + c.offsetY};
        EXPECT_EQ(inkBounds(placed), expected);
    }
}

TEST_F(SystemFontRasterizerTest, PlacementFollowsTheBoxRules) {
    struct Case {
        const char* name;
        int boxWidth;
        int boxHeight;
        RasterTextAlign align;
        engine::TextPlacement expected;
    };
    // The text measures 120 x 40 in each case, and expected reads width, height, left, top, right,
    // bottom, clip. Centred in 200 x 100, left is (200 - 120) / 2 = 40 and top (100 - 40) / 2 =
    // 30, so the text spans 40 to 160 and 30 to 70. A negative width discards the whole box, its
    // height of 10 included, whereas a height of 0 leaves just the height to the text.
    const Case cases[] = {
        {"no box", 0, 0, RasterTextAlign::Center, {120, 40, 0, 0, 120, 40, false}},
        {"negative width", -5, 10, RasterTextAlign::Center, {120, 40, 0, 0, 120, 40, false}},
        {"width only, right", 200, 0, RasterTextAlign::TopRight, {200, 40, 80, 0, 200, 40, false}},
        {"centred in a larger box", 200, 100, RasterTextAlign::Center, {200, 100, 40, 30, 160, 70, false}},
        {"bottom", 200, 100, RasterTextAlign::BottomLeft, {200, 100, 0, 60, 120, 100, false}},
        {"too low: top rows kept", 200, 20, RasterTextAlign::Center, {200, 20, 40, 0, 160, 20, true}},
        {"narrower box: left edge", 100, 0, RasterTextAlign::TopRight, {100, 40, 0, 0, 120, 40, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::TextPlacement placement =
            engine::placeMeasuredText(120, 40, c.boxWidth, c.boxHeight, c.align);
        EXPECT_EQ(placement.width, c.expected.width);
        EXPECT_EQ(placement.height, c.expected.height);
        EXPECT_EQ(placement.left, c.expected.left);
        EXPECT_EQ(placement.top, c.expected.top);
        EXPECT_EQ(placement.right, c.expected.right);
        EXPECT_EQ(placement.bottom, c.expected.bottom);
        // Clip is expected only for the box that is too low. In the box 100 wide the text's right
        // edge lies at 120, past the raster, and clip still stays false.
        EXPECT_EQ(placement.clip, c.expected.clip);
    }
}

TEST_F(SystemFontRasterizerTest, LongTextWrapsAtTheBoxWidthAndGrowsInHeight) {
    SystemFontDefinition def = arial32();
    // A height of 0 leaves the height open, so the number of wrapped lines sets it.
    def.dimensions = {200, 0};
    const Raster wrapped = rasterize("Import names translations CSV", def);
    const int lineHeight = rasterize("Import", arial32()).height;
    EXPECT_EQ(wrapped.width, 200);
    EXPECT_GT(wrapped.height, lineHeight);
    // A remainder would mean extra spacing between lines or a line cut short; the loop below then
    // needs ink in each line's band, so no line may be blank.
    EXPECT_EQ(wrapped.height % lineHeight, 0);
    for (int line = 0; line < wrapped.height / lineHeight; ++line) {
        SCOPED_TRACE(line);
        EXPECT_GT(inkedRowsIn(wrapped, line * lineHeight, (line + 1) * lineHeight), 0);
    }
    // Every line holds whole words: the last column is never inked by a cut word.
    for (int y = 0; y < wrapped.height; ++y) EXPECT_EQ(wrapped.alpha(wrapped.width - 1, y), 0);

    // With wrapping off the raster keeps the box width and a single line. The text is longer than
    // 200 pixels, as it wrapped above, so what runs past the edge is not in the result.
    def.enableWrap = false;
    const Raster single = rasterize("Import names translations CSV", def);
    EXPECT_EQ(single.width, 200);
    EXPECT_EQ(single.height, lineHeight);
}

TEST_F(SystemFontRasterizerTest, TextExactlyAsWideAsItsBoxStaysOnOneLine) {
    const Raster alone = rasterize("Import names", arial32());
    ASSERT_GT(alone.width, 0);
    SystemFontDefinition def = arial32();
    def.dimensions = {static_cast<float>(alone.width), 0};
    const Raster fitted = rasterize("Import names", def);
    EXPECT_EQ(fitted.width, alone.width);
    EXPECT_EQ(fitted.height, alone.height);
    EXPECT_EQ(fitted.pixels, alone.pixels);
    // One pixel less than the measured width must force the break between the two words. Together
    // with the exact fit above, this fixes the limit: a line wraps only when it is wider than the
    // box, not when it is equal.
    def.dimensions = {static_cast<float>(alone.width - 1), 0};
    EXPECT_EQ(rasterize("Import names", def).height, 2 * alone.height);
}

// Kerning pulls the "A" under the right arm of the "V", so their glyph boxes overlap; every
// pixel of the "V" keeps at least its own coverage.
TEST_F(SystemFontRasterizerTest, OverlappingGlyphsKeepTheCoverageOfBoth) {
    const Raster pair = rasterize("VA", arial32());
    const Raster first = rasterize("V", arial32());
    ASSERT_EQ(pair.height, first.height);
    ASSERT_GE(pair.width, first.width);
    int lostPixels = 0;
    for (int y = 0; y < first.height; ++y) {
        for (int x = 0; x < first.width; ++x) {
            // The V starts at the left edge in both rasters, so equal coordinates are the same
            // spot of the letter. A lower value means that the A's glyph box replaced ink instead
            // of being combined with it.
            if (pair.alpha(x, y) < first.alpha(x, y)) ++lostPixels;
        }
    }
    EXPECT_EQ(lostPixels, 0);
}

TEST_F(SystemFontRasterizerTest, LineBreaksStartNewLinesOnlyWhenWrapping) {
    const int lineHeight = rasterize("Import", arial32()).height;
    SystemFontDefinition def = arial32();
    EXPECT_EQ(rasterize("Import\nloot", def).height, 2 * lineHeight);
    // "\r\n" counts as one break and a lone "\r" as another, which makes three lines: Import, loot
    // and DKP.
    EXPECT_EQ(rasterize("Import\r\nloot\rDKP", def).height, 3 * lineHeight);
    // A break at the very end adds no empty line, whereas the next case shows that an empty line
    // between two breaks keeps its full height.
    EXPECT_EQ(rasterize("Import\nloot\n", def).height, 2 * lineHeight);
    EXPECT_EQ(rasterize("Import\n\nloot", def).height, 3 * lineHeight);
    // Turning wrapping off also disables explicit breaks, so the two words share one line.
    def.enableWrap = false;
    EXPECT_EQ(rasterize("Import\nloot", def).height, lineHeight);
}

TEST_F(SystemFontRasterizerTest, TooLowABoxDrawsOnlyTheTopRows) {
    SystemFontDefinition def = arial32();
    def.dimensions = {200, 0};
    const Raster whole = rasterize("Zoë", def);
    def.dimensions = {200, 20};
    const Raster clipped = rasterize("Zoë", def);
    ASSERT_EQ(clipped.width, 200);
    ASSERT_EQ(clipped.height, 20);
    ASSERT_GT(whole.height, 20);
    // Rows are stored from the top and both rasters are 200 wide, so the clipped buffer must equal
    // the first 200 * 20 * 4 = 16000 bytes of the whole one.
    EXPECT_TRUE(std::equal(clipped.pixels.bytes(), clipped.pixels.bytes() + clipped.pixels.size(),
                           whole.pixels.bytes()));
}

TEST_F(SystemFontRasterizerTest, NonAsciiLettersAreDrawnWithTheirOwnGlyphs) {
    // U+10FFFD is a private-use code point no Liberation face has: its glyph is the empty box.
    const std::string missing = "\xF4\x8F\xBF\xBD";
    struct Case {
        const char* text;
        std::string lookalike;
    };
    // Each lookalike is what a failure would draw: ë without its dots, or the empty box for each
    // letter that finds no glyph, hence five boxes for the five Cyrillic letters. Pixels equal to
    // the lookalike's mean the real glyph was not used.
    const Case cases[] = {
        {"Zoë", "Zoe"},
        {"Ærwen", missing + "rwen"},
        {"Мария", missing + missing + missing + missing + missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Raster text = rasterize(c.text, arial32());
        const Raster lookalike = rasterize(c.lookalike, arial32());
        ASSERT_GT(text.width, 0);
        EXPECT_NE(text.pixels, lookalike.pixels);
    }
    // A smaller top means ink higher up: the dots of the ë must reach above everything in "Zoe".
    EXPECT_LT(inkBounds(rasterize("Zoë", arial32())).top, inkBounds(rasterize("Zoe", arial32())).top);
}

TEST_F(SystemFontRasterizerTest, AmpersandBetweenWordsIsDrawn) {
    const Raster ampersand = rasterize("Loot & DKP", arial32());
    const Raster spaces = rasterize("Loot   DKP", arial32());
    EXPECT_NE(ampersand.pixels, spaces.pixels);
    // Two spaces are what would remain if the ampersand were dropped, so a greater width shows
    // that it takes up room of its own.
    EXPECT_GT(ampersand.width, rasterize("Loot  DKP", arial32()).width);
}

TEST_F(SystemFontRasterizerTest, InvalidUtf8IsDrawnAsReplacementCharacters) {
    // The literals are split before the B because a hex escape takes in every hex digit that
    // follows, and B is one. The byte FF can never occur in UTF-8, and E2 82 is a three-byte
    // sequence cut off after two; each is expected to become a single U+FFFD.
    const Raster invalid = rasterize(
        "A\xFF"
        "B\xE2\x82",
        arial32());
    const Raster replaced = rasterize(
        "A\xEF\xBF\xBD"
        "B\xEF\xBF\xBD",
        arial32());
    ASSERT_GT(invalid.width, 0);
    EXPECT_EQ(invalid.width, replaced.width);
    EXPECT_EQ(invalid.pixels, replaced.pixels);
}

TEST_F(SystemFontRasterizerTest, NothingToDrawOrTooLargeGivesNoPixels) {
    // Measured first because the expected log lines quote the text's real size.
    const int width = rasterize(kButtonText, arial32()).width;
    const int lineHeight = rasterize(kButtonText, arial32()).height;
    struct Case {
        const char* name;
        const char* text;
        engine::Size dimensions;
        int maxSide;
        std::string log;
    };
    // Empty text is refused silently, but a lone line break is logged, since it measures a full
    // line high and 0 wide. The last case is refused for its box of 40000, not for the text, which
    // would fit.
    const Case cases[] = {
        {"empty text", "", {0, 0}, engine::kMaxRasterTextSide, ""},
        {"only a line break",
         "\n",
         {0, 0},
         engine::kMaxRasterTextSide,
         "rasterizeSystemFontText: the text measures 0 x " + std::to_string(lineHeight) +
             " pixels, nothing to draw\n"},
        {"wider than the device allows",
         kButtonText,
         {0, 0},
         100,
         "rasterizeSystemFontText: the text needs " + std::to_string(width) + " x " +
             std::to_string(lineHeight) + " pixels, more than the largest side of 100\n"},
        {"box past the 16-bit limit",
         kButtonText,
         {40000, 0},
         engine::kMaxRasterTextSide,
         "rasterizeSystemFontText: the text needs 40000 x " + std::to_string(lineHeight) +
             " pixels, more than the largest side of 32767\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logCapture.clear();
        SystemFontDefinition def = arial32();
        def.dimensions = c.dimensions;
        const Raster raster = rasterize(c.text, def, RasterTextAlign::TopLeft, c.maxSide);
        // A refusal yields null data, and no size may leak out, although the log names one. Raster
        // starts with both sizes at 0, so a rasterizer that leaves them untouched passes too.
        EXPECT_TRUE(raster.pixels.isNull());
        EXPECT_EQ(raster.width, 0);
        EXPECT_EQ(raster.height, 0);
        EXPECT_EQ(logCapture.text(), c.log);
    }
}

TEST_F(SystemFontRasterizerTest, TextureTextIsScaledFromPointsToPixels) {
    SystemFontDefinition points = arial32();
    // At scale 2, 16 points become 32 pixels and the 100 x 50 box becomes 200 x 100, so the result
    // must match the unscaled "pixels" definition byte for byte.
    points.fontSize = 16;
    points.dimensions = {100, 50};
    points.horizontalAlignment = engine::HorizontalAlignment::Right;
    points.verticalAlignment = engine::VerticalAlignment::Bottom;
    SystemFontDefinition pixels = arial32();
    pixels.dimensions = {200, 100};
    int width = 0;
    int height = 0;
    // Starts as true so that the later false can only have been written by the call.
    bool premultiplied = true;
    const engine::Data scaled =
        engine::rasterizeTextForTexture("Zoë", points, 2.0f, 0, width, height, premultiplied);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 100);
    EXPECT_FALSE(premultiplied);
    EXPECT_EQ(scaled, rasterize("Zoë", pixels, RasterTextAlign::BottomRight).pixels);

    // Passing 0 as the largest side let this same 200 x 100 raster through; 64 refuses it, and the
    // check uses the scaled size, not the points.
    const engine::Data limited =
        engine::rasterizeTextForTexture("Zoë", points, 2.0f, 64, width, height, premultiplied);
    EXPECT_TRUE(limited.isNull());
    EXPECT_EQ(logCapture.text(),
              "rasterizeSystemFontText: the text needs 200 x 100 pixels, more than the largest side of 64\n");

    logCapture.clear();
    // The value 7 stands outside the alignments the function knows. It must give null data and a
    // log line with the number, and the log is cleared first because the refusal above is still in
    // it.
    points.verticalAlignment = static_cast<engine::VerticalAlignment>(7);
    EXPECT_TRUE(
        engine::rasterizeTextForTexture("Zoë", points, 1.0f, 0, width, height, premultiplied).isNull());
    EXPECT_EQ(logCapture.text(), "rasterizeTextForTexture: unknown vertical alignment 7\n");
}

TEST(RasterTextAlignTest, LabelAlignmentsMapToTheirNibbles) {
    using engine::HorizontalAlignment;
    using engine::VerticalAlignment;
    EXPECT_EQ(engine::rasterTextAlignFor(HorizontalAlignment::Left, VerticalAlignment::Top),
              RasterTextAlign::TopLeft);
    EXPECT_EQ(engine::rasterTextAlignFor(HorizontalAlignment::Right, VerticalAlignment::Bottom),
              RasterTextAlign::BottomRight);
    EXPECT_EQ(engine::rasterTextAlignFor(HorizontalAlignment::Center, VerticalAlignment::Center),
              RasterTextAlign::Center);
    // An unknown alignment gives an empty optional instead of quietly falling back to some corner.
    EXPECT_EQ(engine::rasterTextAlignFor(HorizontalAlignment::Left, static_cast<VerticalAlignment>(7)),
              std::nullopt);
}

}  // namespace
