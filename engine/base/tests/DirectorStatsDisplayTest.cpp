#include <GL/glew.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/2d/LabelAtlas.h"
#include "engine/2d/Layer.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/tests/DirectorTestDoubles.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/RendererGraphics.h"
#include "engine/renderer/TextureCache.h"
#include "engine/testing/DirectorWindow.h"

namespace engine {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 200;
// The dots of 'G' in our statistics font, top row first.
constexpr std::array<const char*, 7> kLetterG{".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."};

// The standard renderer in a real window, with a clock the test moves: the overlay's rate
// line depends on elapsed time.
class DirectorStatsDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::collectMessageBoxes(boxes);
        DirectorServices services;
        services.clock = &clock;
        services.makeGraphics = [] { return std::make_unique<RendererGraphics>(); };
        director = Director::createInstance(std::move(services));
        testing::openDirectorWindow(*director, "statistics test", kWidth, kHeight, boxes, view);
        if (HasFatalFailure()) return;
        Scene* scene = Scene::create();
        // One colour layer gives the scene a draw call of its own.
        LayerColor* layer = LayerColor::create(ColorRGBA8(0, 0, 255, 255), 40.0f, 40.0f);
        layer->setPosition(300.0f, 100.0f);
        scene->addChild(layer);
        director->runWithScene(scene);
    }

    void TearDown() override { testing::closeDirectorWindow(director, view); }

    void frame(std::int64_t microseconds = 16'667) {
        clock.advanceMicroseconds(microseconds);
        director->runFrame();
    }

    // The frame last shown, rows bottom first as GL reads them. Mesa's software swap leaves
    // the back buffer as it was.
    std::vector<unsigned char> shownPixels() {
        glFinish();
        glReadBuffer(GL_BACK);
        std::vector<unsigned char> pixels(std::size_t{kWidth} * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static bool isLit(const std::vector<unsigned char>& pixels, int x, int y) {
        const unsigned char* p =
            &pixels[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4];
        return p[0] > 200 && p[1] > 200 && p[2] > 200;
    }

    static int litPixels(const std::vector<unsigned char>& pixels, int left, int bottom, int width,
                         int height) {
        int lit = 0;
        for (int y = bottom; y < bottom + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                lit += isLit(pixels, x, y) ? 1 : 0;
            }
        }
        return lit;
    }

    // A 12 x 32 cell whose bottom edge is at cellBottom shows 'G': each font dot is 2 x 3
    // pixels, one pixel in from the left and six down from the top of the cell.
    static void expectLetterG(const std::vector<unsigned char>& pixels, int cellBottom) {
        const int cellTop = cellBottom + 32;
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                const int x = 1 + 2 * column;
                const int y = cellTop - 1 - (6 + 3 * row + 1);
                EXPECT_EQ(isLit(pixels, x, y), kLetterG[static_cast<std::size_t>(row)][column] == '#')
                    << "dot row " << row << ", column " << column;
            }
        }
    }

    std::vector<std::string> boxes;
    testing::FakeClock clock;
    Director* director = nullptr;
    GLViewImpl* view = nullptr;
};

TEST_F(DirectorStatsDisplayTest, ThreeLinesShowInTheLowerLeftCornerOnlyWhileSwitchedOn) {
    frame();
    std::vector<unsigned char> pixels = shownPixels();
    EXPECT_EQ(litPixels(pixels, 0, 0, 200, 80), 0);

    director->setDisplayStats(true);
    EXPECT_EQ(director->secondsUntilFrameDue(), 0.0);
    frame();
    frame();
    EXPECT_EQ(director->secondsUntilFrameDue(), 0.0) << "the overlay on asks for every frame";
    pixels = shownPixels();
    {
        SCOPED_TRACE("vertices line");
        expectLetterG(pixels, 44);
    }
    {
        SCOPED_TRACE("draw calls line");
        expectLetterG(pixels, 22);
    }
    EXPECT_GT(litPixels(pixels, 0, 5, 48, 22), 0) << "the rate line";
    EXPECT_EQ(litPixels(pixels, 0, 80, 200, 120), 0) << "nothing above the three lines";
    EXPECT_EQ(litPixels(pixels, 200, 0, 200, 80), 0) << "nothing right of the lines";

    director->setDisplayStats(false);
    EXPECT_EQ(director->secondsUntilFrameDue(), 0.0) << "switching off draws one frame without the overlay";
    frame();
    EXPECT_EQ(litPixels(shownPixels(), 0, 0, 200, 80), 0);
}

TEST_F(DirectorStatsDisplayTest, TextsFollowTheRendererAndTheRateChangesEveryHalfSecond) {
    director->setDisplayStats(true);
    frame();
    ASSERT_NE(director->statsRateLabel(), nullptr);
    EXPECT_EQ(director->statsRateLabel()->string(), "00.0");
    EXPECT_EQ(director->statsBatchesLabel()->string(), "GL calls:     1");
    EXPECT_EQ(director->statsVerticesLabel()->string(), "GL verts:     6");
    EXPECT_NE(director->textureCache()->textureForKey("/engine_fps_images"), nullptr);

    for (int i = 0; i < 4; ++i) {
        frame(100'000);
    }
    EXPECT_EQ(director->statsRateLabel()->string(), "00.0") << "0.4 s is not yet half a second";
    frame(200'000);
    // Six frames over 0.4 s after the first one and 0.2 s more: 0.6 s of frame time.
    EXPECT_EQ(director->statsRateLabel()->string().substr(0, 6), "10.0 /");
}

TEST_F(DirectorStatsDisplayTest, AContentScaleChangeRebuildsTheLabelsWithTheirTexts) {
    director->setDisplayStats(true);
    frame();
    LabelAtlas* before = director->statsBatchesLabel();
    ASSERT_NE(before, nullptr);
    const std::string batches = before->string();
    director->setContentScale(2.0f);
    frame();
    ASSERT_NE(director->statsBatchesLabel(), nullptr);
    EXPECT_EQ(director->statsBatchesLabel()->string(), batches);
    EXPECT_FLOAT_EQ(director->statsBatchesLabel()->scale(), 0.5f);
    EXPECT_FLOAT_EQ(director->statsBatchesLabel()->positionY(), 11.0f);
    director->setContentScale(1.0f);
}

}  // namespace
}  // namespace engine
