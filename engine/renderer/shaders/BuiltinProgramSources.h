// Which shader sources make up each built-in program.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/renderer/backend/Program.h"

namespace engine::shaders {

struct ShaderSources {
    std::string vertex;
    std::string fragment;
};

// Light counts written into the defines of the lit programs.
struct LightCounts {
    int directional = 1;
    int point = 1;
    int spot = 1;
};

// The order in which the program cache builds the built-in programs.
inline constexpr std::array<backend::ProgramType, backend::kBuiltinProgramCount> kBuiltinProgramOrder{
    backend::ProgramType::PositionTextureColor,
    backend::ProgramType::SeparateAlphaTexture,
    backend::ProgramType::TextDistanceField,
    backend::ProgramType::TextAlpha,
    backend::ProgramType::TextEffect,
    backend::ProgramType::TextDistanceFieldGlow,
    backend::ProgramType::ColorDisc,
    backend::ProgramType::ColorPoint,
    backend::ProgramType::PositionColor,
    backend::ProgramType::PositionOnly,
    backend::ProgramType::RadialGradient,
    backend::ProgramType::PositionTexture,
    backend::ProgramType::TextureColorAlphaTest,
    backend::ProgramType::UniformColor,
    backend::ProgramType::SeparateAlphaTextureGray,
    backend::ProgramType::GrayScale,
    backend::ProgramType::LineColor3D,
    backend::ProgramType::DepthClear,
    backend::ProgramType::Skybox,
    backend::ProgramType::SkinnedTexture,
    backend::ProgramType::SkinnedLitTexture,
    backend::ProgramType::LitTexture,
    backend::ProgramType::Texture3D,
    backend::ProgramType::Color3D,
    backend::ProgramType::LitColor,
    backend::ProgramType::NormalMappedLitTexture,
    backend::ProgramType::SkinnedNormalMappedLitTexture,
    backend::ProgramType::Terrain,
    backend::ProgramType::ParticleTexture,
    backend::ProgramType::ParticleColor,
};

// The light-count defines placed before both stages of the lit programs.
std::string lightDefines(const LightCounts& lights);

// Empty for ProgramType::Custom and values outside the built-in range.
std::optional<ShaderSources> builtinProgramSources(backend::ProgramType type, const LightCounts& lights);

}  // namespace engine::shaders
