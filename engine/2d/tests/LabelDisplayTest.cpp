/*
 * Rasterizes system-font text and checks it in two ways: by reading the drawn frame back and
 * measuring its dark or white pixels, and by comparing the label's sprite pointer, which stays the
 * same as long as the text is not rasterized again. A changed label brings its sprite up to date
 * when contentSize() is asked for, so the tests call that before they look at textSprite(). The
 * font name for menu items and the director's content scale are shared by all tests in the
 * process, so a test that changes one sets it back. GLEW has to be included before any other
 * OpenGL header.
 */
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/2d/Label.h"
#include "engine/2d/Layer.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/Texture2D.h"
#include "engine/testing/DirectorWindow.h"
#include "engine/testing/LogCapture.h"

namespace engine {
namespace {

constexpr int kWidth = 450;
constexpr int kHeight = 240;
constexpr const char* kButtonText = "Import DKP entries XML";

// Bounds of the pixels found, with right and top one past the last pixel, so that right - left is
// the width. It starts inside out, which lets the first pixel set all four edges; while darkPixels
// is 0 the edges mean nothing.
struct InkBox {
    int left = kWidth;
    int bottom = kHeight;
    int right = 0;
    int top = 0;
    int darkPixels = 0;
};

// A real window and the standard director drawing into it, one design unit per pixel, over
// a white colour layer.
class LabelDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::collectMessageBoxes(boxes);
        director = Director::instance();
        testing::openDirectorWindow(*director, "label test", kWidth, kHeight, boxes, view);
        if (HasFatalFailure()) return;
        scene = Scene::create();
        // Added before the nodes of the test, so it is drawn beneath them.
        scene->addChild(LayerColor::create(ColorRGBA8::WHITE));
        director->runWithScene(scene);
    }

    void TearDown() override { testing::closeDirectorWindow(director, view); }

    // Runs one frame and reads the whole frame it showed back (rows bottom-up). Mesa's
    // software swap leaves the back buffer as it was.
    std::vector<unsigned char> frameAndReadAll() {
        director->runFrame();
        // Waits until the drawing is complete before the pixels are read.
        glFinish();
        glReadBuffer(GL_BACK);
        std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
        // A row is 450 x 4 = 1800 bytes, a multiple of OpenGL's default pack alignment of 4, so
        // the rows follow each other without padding.
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Pixels whose red, green and blue are all at most `limit`.
    static InkBox inkAtMost(const std::vector<unsigned char>& pixels, int limit) {
        InkBox box;
        // Row 0 is the bottom of the frame, as in design coordinates, so the box can be compared
        // with node positions directly.
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
                if (p[0] > limit || p[1] > limit || p[2] > limit) continue;
                ++box.darkPixels;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::min(box.bottom, y);
                box.top = std::max(box.top, y + 1);
            }
        }
        return box;
    }

    std::vector<std::string> boxes;
    Director* director = nullptr;
    GLViewImpl* view = nullptr;
    Scene* scene = nullptr;
};

TEST_F(LabelDisplayTest, NewLabelKnowsItsSizeAndKeepsItsTextureUntilSomethingChanges) {
    Label* label = Label::createSystemFontLabel(kButtonText, "arial", 32);
    const Size size = label->contentSize();
    EXPECT_GT(size.width, 300.0f);
    EXPECT_EQ(size.height, 36.0f);
    Sprite* sprite = label->textSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->anchorPoint(), Vector2D(0.0f, 0.0f));
    EXPECT_EQ(sprite->blendFunc(), BlendFunc::AlphaNonPremultiplied);

    // Sets the values the label already has. The contentSize() call after them is the point where
    // a needless update would replace the sprite.
    label->setString(kButtonText);
    label->setDimensions(0, 0);
    label->contentSize();
    EXPECT_EQ(label->textSprite(), sprite) << "nothing changed, so nothing is rasterized again";

    label->setString("Import loot entries XML");
    label->contentSize();
    EXPECT_NE(label->textSprite(), sprite);
    EXPECT_LT(label->contentSize().width, size.width);

    label->setTag(-1);
    label->setString("OK");
    EXPECT_EQ(label->description(), "<Label | Tag = -1, Label = >OK");
}

TEST_F(LabelDisplayTest, NewContentScaleRasterizesTheTextAgainAtTheNewDensity) {
    Label* label = Label::createSystemFontLabel(kButtonText, "arial", 32);
    const Size size = label->contentSize();
    Sprite* sprite = label->textSprite();
    ASSERT_NE(sprite, nullptr);
    const float pixelsAtOne = sprite->texture()->contentSizeInPixels().width;

    // At scale 2 the texture needs about twice the pixels for the same size in points. The
    // tolerances leave room for rounding at the two densities.
    director->setContentScale(2.0f);
    const Size sizeAtTwo = label->contentSize();
    Sprite* spriteAtTwo = label->textSprite();
    // Set back before the assertion below, which would leave the test at once and pass scale 2 on
    // to the tests that follow.
    director->setContentScale(1.0f);
    ASSERT_NE(spriteAtTwo, nullptr);
    EXPECT_NE(spriteAtTwo, sprite) << "the text is rasterized again for the new scale";
    EXPECT_NEAR(spriteAtTwo->texture()->contentSizeInPixels().width, 2.0f * pixelsAtOne, 4.0f);
    EXPECT_NEAR(sizeAtTwo.width, size.width, 2.0f) << "the label keeps its size in points";
    EXPECT_NEAR(sizeAtTwo.height, size.height, 1.0f);
}

TEST_F(LabelDisplayTest, TextThatCannotBeRasterizedLeavesNoSpriteAndSaysWhyOnce) {
    testing::LogCapture log;
    Label* empty = Label::createSystemFontLabel("", "arial", 32);
    EXPECT_EQ(empty->contentSize(), Size(0, 0));
    // Asked twice on purpose: the failed attempt is remembered, so the reason is logged once and
    // not on every call.
    EXPECT_EQ(empty->contentSize(), Size(0, 0));
    EXPECT_EQ(empty->textSprite(), nullptr);
    EXPECT_EQ(log.text(), "Label::updateContent: the text is empty, nothing to draw\n");

    log.clear();
    // Four thousand wide letters on one line, more than the rasterizer takes. The label must stay
    // empty and, as the single log line shows, must not try again when a frame visits it.
    Label* huge = Label::createSystemFontLabel(std::string(4000, 'W'), "arial", 32);
    EXPECT_EQ(huge->contentSize(), Size(0, 0));
    EXPECT_EQ(huge->textSprite(), nullptr);
    scene->addChild(huge);
    frameAndReadAll();
    // rfind with position 0 matches only at the start of the text, so this checks the prefix and
    // leaves the sizes in the message open.
    EXPECT_EQ(log.text().rfind("rasterizeSystemFontText: the text needs ", 0), 0u) << log.text();
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
}

TEST_F(LabelDisplayTest, DarkTextShowsOnWhiteWhereTheLabelIs) {
    Label* label = Label::createSystemFontLabel(kButtonText, "arial", 32);
    label->setColor(ColorRGB8::BLACK);
    label->setPosition(225, 60);
    scene->addChild(label);
    const Size size = label->contentSize();
    // Black on white blends to grey at the glyph edges; with a limit of 64 only the darker pixels
    // count as ink.
    const InkBox ink = inkAtMost(frameAndReadAll(), 64);
    ASSERT_GT(ink.darkPixels, 500);
    // The label is anchored at its centre, so its lower left corner lies half its size from the
    // position. The checks allow one pixel around that box.
    const float left = 225 - size.width / 2;
    const float bottom = 60 - size.height / 2;
    EXPECT_GE(ink.left, left - 1);
    EXPECT_LE(ink.right, left + size.width + 1);
    EXPECT_GE(ink.bottom, bottom - 1);
    EXPECT_LE(ink.top, bottom + size.height + 1);
    // Capitals of a 32-pixel Liberation Sans are 23 pixels high; "p" reaches below the line.
    EXPECT_GE(ink.top - ink.bottom, 28);
    EXPECT_LE(ink.top - ink.bottom, 36);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 225.0, 3.0);
}

TEST_F(LabelDisplayTest, ItemColourTintsTheGlyphsWithoutRasterizingAgain) {
    // The background's blue of 128 lies above the limit of 40 used below and its red and green lie
    // below 220, so it counts neither as black nor as white ink.
    Layer* dark = LayerColor::create(ColorRGBA8(0, 0, 128, 255));
    scene->addChild(dark);
    MenuItemFont::setFontName("arial");
    MenuItemFont* item = MenuItemFont::create(kButtonText, {});
    item->setColor(ColorRGB8::BLACK);
    item->setPosition(225, 120);
    scene->addChild(item);
    // The item hands its label out as a plain node; the cast relies on a font item having built a
    // Label.
    auto* label = static_cast<Label*>(item->label());
    label->contentSize();
    Sprite* sprite = label->textSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(inkAtMost(frameAndReadAll(), 40).darkPixels > 200, true) << "black glyphs on dark blue";

    // The colour is applied when the sprite is drawn. White text from the very same sprite shows
    // that the glyph pixels themselves do not carry the black.
    item->setColor(ColorRGB8::WHITE);
    const std::vector<unsigned char> pixels = frameAndReadAll();
    int white = 0;
    // Four bytes per pixel, so each step looks at the next one.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        if (pixels[i] > 220 && pixels[i + 1] > 220 && pixels[i + 2] > 220) ++white;
    }
    EXPECT_GT(white, 200) << "white glyphs on dark blue";
    EXPECT_EQ(label->textSprite(), sprite);
    // Puts the process-wide name back for the tests that follow.
    MenuItemFont::setFontName(MenuItemFont::kDefaultFontName);
}

TEST_F(LabelDisplayTest, FontItemsTakeTheProcessWideFontAtCreation) {
    // Created before the name changes, and it must keep the default name: an item copies the font
    // when it is made and does not follow later changes.
    MenuItemFont* before = MenuItemFont::create("before", {});
    MenuItemFont::setFontName("arial");
    MenuItemFont* after = MenuItemFont::create("after", {});
    EXPECT_EQ(before->itemFontName(), "Marker Felt");
    EXPECT_EQ(after->itemFontName(), "arial");
    EXPECT_EQ(after->itemFontSize(), 32);
    EXPECT_EQ(static_cast<Label*>(after->label())->systemFontName(), "arial");
    EXPECT_EQ(after->contentSize(), after->label()->contentSize());
    MenuItemFont::setFontName(MenuItemFont::kDefaultFontName);
}

}  // namespace
}  // namespace engine
