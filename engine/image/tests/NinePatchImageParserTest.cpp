#include "engine/image/NinePatchImageParser.h"

#include <gtest/gtest.h>

#include "engine/image/Image.h"
#include "engine/image/tests/ImageTestSupport.h"

namespace engine {
namespace {

using testing::Bytes;

class NinePatchTest : public testing::ImageDecodeTest {
protected:
    // A width x height RGBA image whose alphas are given row by row; colours are black.
    Image* alphas(int width, int height, const Bytes& values) {
        Bytes rgba;
        for (unsigned char alpha : values) {
            rgba.insert(rgba.end(), {0, 0, 0, alpha});
        }
        Image* image = freshImage();
        EXPECT_TRUE(
            image->initWithRawData(rgba.data(), static_cast<std::ptrdiff_t>(rgba.size()), width, height, 8));
        return image;
    }
};

TEST_F(NinePatchTest, NamesEndingInTheSuffixAreNinePatches) {
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage(".9.png"));
    EXPECT_TRUE(NinePatchImageParser::isNinePatchImage("a.9.png"));
    EXPECT_TRUE(NinePatchImageParser::isNinePatchImage("buttons/ok.9.png"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage("ok.png"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage("ok.9.PNG"));
}

TEST_F(NinePatchTest, MarkedRunsBecomeCapInsets) {
    struct Case {
        const char* name;
        int width;
        int height;
        Bytes alphas;
        bool rotated;
        float scale;
        Rect expected;
    };
    // 6 x 4: the top row marks columns 2 to 3, the left column marks rows 1 to 2.
    const Bytes marked = {0,   0, 255, 255, 0, 0,  //
                          255, 9, 9,   9,   9, 9,  //
                          255, 9, 9,   9,   9, 9,  //
                          0,   9, 9,   9,   9, 9};
    // The top row's run reaches the edge: no end transition, so it ends at the frame's edge.
    const Bytes openEnded = {0,   0, 0, 255, 255, 255,  //
                             0,   9, 9, 9,   9,   9,    //
                             255, 9, 9, 9,   9,   9,    //
                             255, 9, 9, 9,   9,   9};
    const Case cases[] = {
        {"marked", 6, 4, marked, false, 1.0f, Rect(2, 1, 2, 2)},
        {"content scale 2", 6, 4, marked, false, 2.0f, Rect(1, 0.5f, 1, 1)},
        {"open ended", 6, 4, openEnded, false, 1.0f, Rect(3, 2, 3, 2)},
        // Rotated, a 4 x 6 frame is stored as 6 x 4: the horizontal run is read down the
        // column, the vertical one along the row.
        {"rotated", 6, 4, marked, true, 1.0f, Rect(1, 2, 2, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image* image = alphas(c.width, c.height, c.alphas);
        const Rect frame = c.rotated ? Rect(0, 0, static_cast<float>(c.height), static_cast<float>(c.width))
                                     : Rect(0, 0, static_cast<float>(c.width), static_cast<float>(c.height));
        const NinePatchImageParser parser(image, frame, c.rotated, c.scale);
        EXPECT_EQ(parser.parseCapInset(), c.expected);
    }
}

TEST_F(NinePatchTest, RefusesOtherFormatsAndFramesOutsideTheImage) {
    Image* grey = decoded(testing::encodePng(2, 2, 1, {0, 255, 255, 0}));
    ASSERT_NE(grey, nullptr);
    clearLog();
    EXPECT_EQ(NinePatchImageParser(grey, Rect(0, 0, 2, 2), false).parseCapInset(), Rect::ZERO);
    EXPECT_EQ(log(), "NinePatchImageParser::parseCapInset: the image is not RGBA8888 pixels\n");

    Image* rgba = alphas(2, 2, {0, 255, 255, 0});
    clearLog();
    EXPECT_EQ(NinePatchImageParser(rgba, Rect(1, 0, 2, 2), false).parseCapInset(), Rect::ZERO);
    EXPECT_EQ(
        log(),
        "NinePatchImageParser::parseCapInset: the frame (1, 0, 2, 2) does not lie inside the 2 x 2 image\n");
}

}  // namespace
}  // namespace engine
