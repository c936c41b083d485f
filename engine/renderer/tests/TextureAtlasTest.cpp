/*
 * Exercises a texture atlas's quad storage without a real texture: the fixture gives each test a
 * new atlas of three quads, built with a null texture. The tests write quads, resize the atlas,
 * then read back the count in use, the vertex data and the index list. Refused requests are
 * checked twice, by the state left behind and by the exact log text.
 */
#include "engine/renderer/TextureAtlas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/LogCapture.h"

namespace engine {
namespace {

// All four corners get the same position and colour, so a test can recognise a quad later by the x
// of any one vertex.
TextureQuad quadAt(float x) {
    TextureQuad quad{};
    for (PosColorTexVertex& vertex : quad) {
        vertex.position = Vector3D(x, 1.0f, 0.0f);
        vertex.color = ColorRGBA8(1, 2, 3, 4);
    }
    return quad;
}

class TextureAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        atlas = new TextureAtlas();
        ASSERT_TRUE(atlas->init(nullptr, 3));
    }
    // Runs even when the assertion in SetUp fails, so the atlas is released on that path too.
    void TearDown() override { atlas->release(); }

    TextureAtlas* atlas = nullptr;
};

TEST_F(TextureAtlasTest, InitZeroesTheQuadsAndFillsTwoTrianglesPerQuad) {
    EXPECT_EQ(atlas->capacity(), 3);
    EXPECT_EQ(atlas->totalQuads(), 0);
    EXPECT_TRUE(atlas->isDirty());
    EXPECT_EQ(atlas->quads()[2][3].position.x, 0.0f);
    // Quad q uses vertices 4q to 4q+3, in the order 0, 1, 2 then 3, 2, 1; quad 1 therefore gives
    // 4, 5, 6, 7, 6, 5.
    const std::vector<std::uint16_t> expected{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9};
    EXPECT_EQ(std::vector<std::uint16_t>(atlas->indices(), atlas->indices() + 18), expected);

    auto* empty = new TextureAtlas();
    EXPECT_TRUE(empty->init(nullptr, 0));
    EXPECT_EQ(empty->capacity(), 0);
    EXPECT_EQ(empty->vertices(), nullptr);
    empty->release();
}

TEST_F(TextureAtlasTest, SetQuadCountsTheHighestIndexInUse) {
    atlas->setDirty(false);
    // Writing index 1 of an empty atlas makes the count 2, since the unwritten quad 0 below it
    // counts as well.
    atlas->setQuad(quadAt(7.0f), 1);
    EXPECT_EQ(atlas->totalQuads(), 2);
    EXPECT_TRUE(atlas->isDirty());
    EXPECT_EQ(atlas->quads()[1][0].position.x, 7.0f);
    atlas->setQuad(quadAt(5.0f), 0);
    EXPECT_EQ(atlas->totalQuads(), 2);
}

TEST_F(TextureAtlasTest, WritesOutsideTheCapacityAreRefused) {
    testing::LogCapture log;
    atlas->setQuad(quadAt(1.0f), 3);
    atlas->setQuad(quadAt(1.0f), -1);
    EXPECT_EQ(atlas->totalQuads(), 0);
    // Unlike setQuad, an oversized request is cut to the room left: 5 asked with 0 of 3 in use
    // gives 3, plus a log line.
    atlas->addEmptyQuads(5);
    EXPECT_EQ(atlas->totalQuads(), 3);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "TextureAtlas::setQuad: quad 3 is outside the capacity of 3\n",
                               "TextureAtlas::setQuad: quad -1 is outside the capacity of 3\n",
                               "TextureAtlas::addEmptyQuads: 5 more quads do not fit; 0 of 3 are in use\n",
                           }));
}

TEST_F(TextureAtlasTest, ResizingKeepsTheQuadsThatFitAndZeroesNewOnes) {
    atlas->setQuad(quadAt(1.0f), 0);
    atlas->setQuad(quadAt(2.0f), 2);
    ASSERT_TRUE(atlas->resizeCapacity(5));
    EXPECT_EQ(atlas->capacity(), 5);
    EXPECT_EQ(atlas->totalQuads(), 3);
    EXPECT_EQ(atlas->quads()[2][0].position.x, 2.0f);
    EXPECT_EQ(atlas->quads()[4][0].color, ColorRGBA8(0, 0, 0, 0));
    // Entry 27 is the fourth index of quad 4, so it must be 4 * 4 + 3 = 19; this shows the indices
    // grow with the quads.
    EXPECT_EQ(atlas->indices()[4 * 6 + 3], 19);

    // Shrinking below the count in use lowers it from 3 to 1.
    ASSERT_TRUE(atlas->resizeCapacity(1));
    EXPECT_EQ(atlas->totalQuads(), 1);
    EXPECT_EQ(atlas->quads()[0][0].position.x, 1.0f);
}

TEST_F(TextureAtlasTest, ACapacityThatCannotBeHeldKeepsTheOldState) {
    atlas->setQuad(quadAt(4.0f), 1);
    testing::LogCapture log;
    struct Case {
        const char* name;
        int capacity;
        std::string line;
    };
    const std::vector<Case> cases{
        {"negative", -1,
         "TextureAtlas::resizeCapacity: a capacity of -1 quads is outside 0 to 16384; the atlas keeps 3\n"},
        {"past 16-bit indices", 16385,
         "TextureAtlas::resizeCapacity: a capacity of 16385 quads is outside 0 to 16384; the atlas keeps "
         "3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's line, because the comparison below covers the whole log.
        log.clear();
        EXPECT_FALSE(atlas->resizeCapacity(c.capacity));
        EXPECT_EQ(atlas->capacity(), 3);
        EXPECT_EQ(atlas->totalQuads(), 2);
        EXPECT_EQ(atlas->quads()[1][0].position.x, 4.0f);
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
    auto* refused = new TextureAtlas();
    EXPECT_FALSE(refused->init(nullptr, -2));
    refused->release();
}

}  // namespace
}  // namespace engine
