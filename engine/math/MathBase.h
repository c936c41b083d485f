// Tolerances shared by the engine's value types.
#pragma once

namespace engine {

// Components closer than this compare equal (single-precision machine epsilon).
inline constexpr float kFloatTolerance = 1.1920929e-7f;

// Below this magnitude a length, determinant or scale is treated as zero.
inline constexpr float kTooSmall = 2e-37f;

inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kRadiansToDegrees = 57.29578f;

}  // namespace engine
