// Tolerances shared by the engine's value types.
#pragma once

#include <cmath>

namespace engine {

// Components closer than this compare equal (single-precision machine epsilon).
inline constexpr float kFloatTolerance = 1.1920929e-7f;

// Below this magnitude a length, determinant or scale is treated as zero.
inline constexpr float kTooSmall = 2e-37f;

// The factor that scales a vector of this squared length to unit length; 1 for one that is
// unit already or too short to scale, so that those stay exactly as they are.
inline float unitLengthScale(float squaredLength) {
    if (squaredLength == 1.0f) {
        return 1.0f;
    }
    const float length = std::sqrt(squaredLength);
    return length < kTooSmall ? 1.0f : 1.0f / length;
}

inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kRadiansToDegrees = 57.29578f;

}  // namespace engine
