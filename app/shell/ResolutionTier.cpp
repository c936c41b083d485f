/*
 * Maps a frame height to an art size and that size to a scale.
 */
#include "app/shell/ResolutionTier.h"

#include <algorithm>

namespace vemra::tallymark {

engine::Size resolutionTierForFrameHeight(float frameHeight) {
    // The higher limit goes first, since 800 exceeds both 768 and 240.
    if (frameHeight > kMediumResolution.height) {
        return kLargeResolution;
    }
    if (frameHeight > kSmallResolution.height) {
        return kMediumResolution;
    }
    return kSmallResolution;
}

float contentScaleForTier(const engine::Size& tier) {
    // For the medium tier, 1024 / 450 = 2.28 wins over 768 / 240 = 3.2.
    return std::min(tier.width / kDesignResolution.width, tier.height / kDesignResolution.height);
}

}  // namespace vemra::tallymark
