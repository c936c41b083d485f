// The art sizes the program knows and how the window's height picks one of them; the chosen
// tier sets the points-to-pixels factor.
#pragma once

#include "engine/math/Geometry.h"

namespace vemra::tallymark {

inline constexpr engine::Size kDesignResolution{450.0f, 240.0f};
inline constexpr engine::Size kSmallResolution{450.0f, 240.0f};
inline constexpr engine::Size kMediumResolution{1024.0f, 768.0f};
inline constexpr engine::Size kLargeResolution{2048.0f, 1536.0f};

// Strictly above 768 the large tier, strictly above 240 the medium one, else the small one.
engine::Size resolutionTierForFrameHeight(float frameHeight);

// The smaller of the tier's two ratios to the design resolution.
float contentScaleForTier(const engine::Size& tier);

}  // namespace vemra::tallymark
