/*
 * Checks how a window's frame height selects a design size and how that size gives the content
 * scale, passing the result of the first function to the second. The cases lie on and just beside
 * the limits 240 and 768, and each limit belongs to the smaller tier.
 */
#include <gtest/gtest.h>

#include "app/shell/ResolutionTier.h"

namespace {

using vemra::tallymark::contentScaleForTier;
using vemra::tallymark::resolutionTierForFrameHeight;

TEST(ResolutionTierTest, FrameHeightPicksTheTierAndItsContentScale) {
    struct Case {
        const char* name;
        float frameHeight;
        engine::Size expectedTier;
        float expectedScale;
    };
    const Case cases[] = {
        // 768 / 240 = 3.2 is larger than 1024 / 450, so the width decides.
        {"initial 900 x 480 window", 480.0f, {1024.0f, 768.0f}, 1024.0f / 450.0f},
        {"exactly 768 stays medium", 768.0f, {1024.0f, 768.0f}, 1024.0f / 450.0f},
        {"above 768 is large", 769.0f, {2048.0f, 1536.0f}, 2048.0f / 450.0f},
        {"just above 240 is medium", 240.5f, {1024.0f, 768.0f}, 1024.0f / 450.0f},
        {"exactly 240 is small", 240.0f, {450.0f, 240.0f}, 1.0f},
        {"minimised to 0 is small", 0.0f, {450.0f, 240.0f}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::Size tier = resolutionTierForFrameHeight(c.frameHeight);
        EXPECT_EQ(tier, c.expectedTier);
        EXPECT_FLOAT_EQ(contentScaleForTier(tier), c.expectedScale);
    }
}

TEST(ResolutionTierTest, LargeTierScaleMatchesTheKnownFigure) {
    // 2048 / 450 is 4.5511 and 1024 / 450 is 2.2756. Written as plain figures, they do not repeat
    // the fractions of the table above.
    EXPECT_NEAR(contentScaleForTier(resolutionTierForFrameHeight(1080.0f)), 4.5511f, 1e-4f);
    EXPECT_NEAR(contentScaleForTier(resolutionTierForFrameHeight(480.0f)), 2.2756f, 1e-4f);
}

}  // namespace
