/*
 * Checks how a character-map label turns text into textured quads, from the cell arithmetic up to
 * the batches the renderer draws. Every test cuts 12 x 32 cells starting at '.' out of a plain 999
 * x 54 sheet made in memory, then reads the quads, capacity, colours or log lines that result.
 * Setting a string rebuilds the quads, and the atlas grows when the text needs more of them.
 * Refused input is expected to leave a null label or the old text, with one log line.
 */
#include "engine/2d/LabelAtlas.h"
#include "engine/testing/DirectorWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/testing/LogCapture.h"

namespace engine {
namespace {

constexpr int kGlyphSheetWidth = 999;
constexpr int kGlyphSheetHeight = 54;

// Makes an opaque white sheet, since the tests look at geometry and colour and not at glyph
// shapes. The caller gets an autoreleased texture and owns no reference, or null when the pixels
// are not accepted.
Texture2D* glyphSheet(bool premultiplied) {
    // Four bytes per pixel. The first factor is a std::size_t, so the whole product is computed in
    // that type.
    const std::vector<unsigned char> pixels(std::size_t{kGlyphSheetWidth} * kGlyphSheetHeight * 4, 255);
    auto* texture = new Texture2D();
    texture->autorelease();
    const bool ok = texture->initWithData(pixels.data(), pixels.size(), backend::PixelFormat::RGBA8888,
                                          kGlyphSheetWidth, kGlyphSheetHeight, Size(), premultiplied);
    return ok ? texture : nullptr;
}

// Character-map labels need a GL context for their texture and program: a small window with
// the standard director.
class LabelAtlasDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::collectMessageBoxes(boxes);
        director = Director::instance();
        testing::openDirectorWindow(*director, "label atlas test", 200, 100, boxes, view);
        // A fatal assertion only returns from the function it stands in, so a failure inside the
        // helper has to be asked for here before the director is used.
        if (HasFatalFailure()) return;
        scene = Scene::create();
        director->runWithScene(scene);
        texture = glyphSheet(true);
        ASSERT_NE(texture, nullptr);
    }

    // GoogleTest runs this even after a fatal failure in SetUp, so the helper also has to cope
    // with an opening that did not finish.
    void TearDown() override { testing::closeDirectorWindow(director, view); }

    // With '.' as the first character, '.' is cell 0, '/' cell 1 and '0' cell 2. Returns null when
    // the label refuses its input, so callers assert on the result.
    LabelAtlas* statsStyleLabel(const std::string& text, Texture2D* glyphs) {
        LabelAtlas* label = LabelAtlas::create();
        label->setIgnoreContentScaleFactor(true);
        return label->initWithString(text, glyphs, 12, 32, '.') ? label : nullptr;
    }

    std::vector<std::string> boxes;
    Director* director = nullptr;
    GLViewImpl* view = nullptr;
    Scene* scene = nullptr;
    Texture2D* texture = nullptr;
};

TEST_F(LabelAtlasDisplayTest, CellsAreCountedFromTheStartCharacterRowByRow) {
    LabelAtlas* label = statsStyleLabel("0.", texture);
    ASSERT_NE(label, nullptr);
    // Only whole cells count: 999 / 12 gives 83 and 54 / 32 gives 1, and the pixels left over at
    // the right and below are not used.
    EXPECT_EQ(label->itemsPerRow(), 83);
    EXPECT_EQ(label->itemsPerColumn(), 1);
    const TextureQuad* quads = label->textureAtlas()->quads();
    // '0' is cell 2, so it spans 2 x 12 = 24 to 36 pixels across the sheet. Vertex 0 is the upper
    // left corner and vertex 3 the lower right one.
    EXPECT_FLOAT_EQ(quads[0][0].texCoord.x, 24.0f / 999.0f);
    EXPECT_FLOAT_EQ(quads[0][3].texCoord.x, 36.0f / 999.0f);
    EXPECT_FLOAT_EQ(quads[0][0].texCoord.y, 0.0f);
    EXPECT_FLOAT_EQ(quads[0][1].texCoord.y, 32.0f / 54.0f);
    EXPECT_FLOAT_EQ(quads[1][0].texCoord.x, 0.0f);
    // The second character starts one cell width to the right. Texture y grows downwards and
    // position y upwards, so the upper vertex has y = 32 here but texture y = 0.
    EXPECT_EQ(quads[1][0].position, Vector3D(12.0f, 32.0f, 0.0f));
    EXPECT_EQ(quads[1][3].position, Vector3D(24.0f, 0.0f, 0.0f));
    EXPECT_EQ(label->description(), "<LabelAtlas | Tag = -1, Label = '0.'>");
}

TEST_F(LabelAtlasDisplayTest, TextLengthSetsQuadsSizeAndCapacity) {
    LabelAtlas* label = statsStyleLabel("00.0", texture);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textureAtlas()->totalQuads(), 4);
    EXPECT_EQ(label->quadsToDraw(), 4);
    EXPECT_EQ(label->contentSize(), Size(48.0f, 32.0f));

    // Fifteen characters, blanks included, so the atlas has to grow from 4 quads to 15.
    label->setString("GL verts:   123");
    EXPECT_EQ(label->textureAtlas()->capacity(), 15);
    EXPECT_EQ(label->quadsToDraw(), 15);
    label->setString("12");
    // A shorter text keeps the larger atlas. The number of quads to draw is what stops the 13 left
    // over from showing.
    EXPECT_EQ(label->textureAtlas()->capacity(), 15);
    EXPECT_EQ(label->quadsToDraw(), 2);
    EXPECT_EQ(label->contentSize(), Size(24.0f, 32.0f));
    EXPECT_EQ(label->string(), "12");
}

TEST_F(LabelAtlasDisplayTest, MissingTextureAndEmptyCellsAreRefused) {
    testing::LogCapture log;
    struct Case {
        const char* name;
        Texture2D* texture;
        int width;
        int height;
        const char* line;
    };
    const std::vector<Case> cases{
        {"no texture", nullptr, 12, 32, "AtlasNode::initWithTexture: no texture\n"},
        {"no width", texture, 0, 32, "AtlasNode::initWithTexture: a cell of 0 x 32 holds no pixels\n"},
        {"negative height", texture, 12, -1,
         "AtlasNode::initWithTexture: a cell of 12 x -1 holds no pixels\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The refusal has to come back as null from create(), with exactly one line that names the
        // reason.
        EXPECT_EQ(LabelAtlas::create("00", c.texture, c.width, c.height, '.'), nullptr);
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
}

TEST_F(LabelAtlasDisplayTest, ATextTooLongForAnAtlasKeepsTheOldText) {
    LabelAtlas* label = statsStyleLabel("000", texture);
    ASSERT_NE(label, nullptr);
    testing::LogCapture log;
    // One character above the limit is the shortest text that is refused. The string, the capacity
    // and the number of quads must all stay as they were, or the label would report a text it does
    // not draw.
    label->setString(std::string(TextureAtlas::kMaxCapacity + 1, '0'));
    EXPECT_EQ(label->string(), "000");
    EXPECT_EQ(label->textureAtlas()->capacity(), 3);
    EXPECT_EQ(label->quadsToDraw(), 3);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"LabelAtlas::setString: 16385 characters are more than an "
                                       "atlas holds (16384); the label keeps '000'\n"});
}

TEST_F(LabelAtlasDisplayTest, OpacityDarkensAPremultipliedColourOnce) {
    struct Case {
        const char* name;
        bool premultiplied;
        bool colourFirst;
        ColorRGBA8 vertex;
    };
    // With premultiplied alpha, red becomes 255 x 128 / 255 = 128. Applying the opacity twice
    // would give about 64, and setting colour and opacity in both orders shows that neither setter
    // does so.
    const std::vector<Case> cases{
        {"premultiplied, colour then opacity", true, true, ColorRGBA8(128, 0, 0, 128)},
        {"premultiplied, opacity then colour", true, false, ColorRGBA8(128, 0, 0, 128)},
        {"straight alpha", false, true, ColorRGBA8(255, 0, 0, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelAtlas* label = statsStyleLabel("0.0", c.premultiplied ? texture : glyphSheet(false));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->isOpacityModifyRGB(), c.premultiplied);
        EXPECT_EQ(label->blendFunc(),
                  c.premultiplied ? BlendFunc::AlphaPremultiplied : BlendFunc::AlphaNonPremultiplied);
        if (c.colourFirst) {
            label->setColor(ColorRGB8(255, 0, 0));
            label->setOpacity(128);
        } else {
            label->setOpacity(128);
            label->setColor(ColorRGB8(255, 0, 0));
        }
        EXPECT_EQ(label->color(), ColorRGB8(255, 0, 0));
        // The scaling by opacity shows in the vertices alone; the colours the label reports stay
        // unscaled.
        EXPECT_EQ(label->displayedColor(), ColorRGB8(255, 0, 0));
        // Goes from three quads to four, so the vertices checked below include one that did not
        // exist when the colour was set.
        label->setString("0.00");
        for (int q = 0; q < 4; ++q) {
            for (const PosColorTexVertex& vertex : label->textureAtlas()->quads()[q]) {
                EXPECT_EQ(vertex.color, c.vertex) << "quad " << q;
            }
        }
    }
}

TEST_F(LabelAtlasDisplayTest, OneQuadCommandDrawsTheTextAndAnEmptyLabelNothing) {
    // An empty text is accepted by initWithString and gives a label without quads, which must not
    // cost a batch.
    LabelAtlas* label = statsStyleLabel("", texture);
    ASSERT_NE(label, nullptr);
    scene->addChild(label);
    director->runFrame();
    EXPECT_EQ(director->renderer()->drawnBatches(), 0u);

    // Three characters give three quads, 3 x 6 = 18 indices in one batch.
    label->setString("01:");
    director->runFrame();
    EXPECT_EQ(director->renderer()->drawnBatches(), 1u);
    // The renderer counts the indices it submits: six per quad.
    EXPECT_EQ(director->renderer()->drawnVertices(), 18u);
}

}  // namespace
}  // namespace engine
