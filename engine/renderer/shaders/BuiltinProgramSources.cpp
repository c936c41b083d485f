/*
 * Turns a built-in program type into the full text of its vertex and fragment stages. Types
 * without lighting mostly pair two constants from BuiltinShaders.h, and stages are shared wherever
 * the varyings match. The lit types are assembled instead: light-count defines, then variant
 * switches, then the common bodies, because a define only affects text that follows it. Only the
 * lit types read the light counts.
 */
#include "engine/renderer/shaders/BuiltinProgramSources.h"

#include <cstdio>

#include "engine/renderer/shaders/BuiltinShaders.h"

namespace engine::shaders {
namespace {

using backend::ProgramType;

// Needed by both stages: litVert writes v_tangent and v_binormal under this define and litFrag
// reads them under the same one.
constexpr const char* kNormalMappingDefine = "\n#define USE_NORMAL_MAPPING 1 \n";

ShaderSources pair(const char* vertex, const char* fragment) { return {vertex, fragment}; }

// For a skinned, normal-mapped program the vertex text is light defines, USE_NORMAL_MAPPING,
// USE_SKINNING, the skinning functions and litVert; the fragment text is the same without the two
// skinning parts, ending in litFrag.
ShaderSources litPair(const LightCounts& lights, bool normalMapping, bool skinning, bool textured) {
    std::string prefix = lightDefines(lights);
    if (normalMapping) {
        prefix += kNormalMappingDefine;
    }
    ShaderSources sources{prefix, prefix};
    // GLSL wants functions declared before they are called, so the functions must precede litVert.
    if (skinning) {
        sources.vertex += skinningDefine;
        sources.vertex += skinningFunctions;
    }
    // Only litFrag tests this define; litVert writes v_texCoord either way.
    if (!textured) {
        sources.fragment += withoutTextureDefine;
    }
    sources.vertex += litVert;
    sources.fragment += litFrag;
    return sources;
}

}  // namespace

// A count of 0 removes that light kind's arrays and loops from the lit bodies, as GLSL has no
// zero-sized arrays.
std::string lightDefines(const LightCounts& lights) {
    // The fixed text is about 100 characters and three 32-bit numbers add at most 33, so nothing
    // is cut off.
    char text[256];
    std::snprintf(text, sizeof text,
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n\n#define "
                  "MAX_SPOT_LIGHT_NUM %d \n",
                  lights.directional, lights.point, lights.spot);
    return text;
}

std::optional<ShaderSources> builtinProgramSources(ProgramType type, const LightCounts& lights) {
    // Without a default label, an unmatched value leaves the switch and gets the same empty result
    // as Custom.
    switch (type) {
        case ProgramType::ColorDisc:
            return pair(colorDiscVert, colorDiscFrag);
        case ProgramType::ColorPoint:
            return pair(colorPointVert, positionColorFrag);
        case ProgramType::PositionColor:
            return pair(positionColorVert, positionColorFrag);
        case ProgramType::PositionOnly:
            return pair(positionOnlyVert, positionColorFrag);
        case ProgramType::UniformColor:
            return pair(uniformColorVert, positionColorFrag);
        case ProgramType::PositionTexture:
            return pair(positionTextureVert, positionTextureFrag);
        case ProgramType::PositionTextureColor:
            return pair(positionTextureColorVert, positionTextureColorFrag);
        case ProgramType::TextureColorAlphaTest:
            return pair(positionTextureColorVert, textureColorAlphaTestFrag);
        case ProgramType::TextAlpha:
            return pair(positionTextureColorVert, textAlphaFrag);
        case ProgramType::TextEffect:
            return pair(positionTextureColorVert, textEffectFrag);
        case ProgramType::TextDistanceFieldGlow:
            return pair(positionTextureColorVert, textDistanceFieldGlowFrag);
        case ProgramType::TextDistanceField:
            return pair(positionTextureColorVert, textDistanceFieldFrag);
        // radialGradientFrag works from gl_FragCoord, so the colour positionOnlyVert writes goes
        // unread.
        case ProgramType::RadialGradient:
            return pair(positionOnlyVert, radialGradientFrag);
        case ProgramType::SeparateAlphaTexture:
            return pair(positionTextureColorVert, separateAlphaTextureFrag);
        case ProgramType::SeparateAlphaTextureGray:
            return pair(positionTextureColorVert, separateAlphaTextureGrayFrag);
        case ProgramType::GrayScale:
            return pair(positionTextureColorVert, grayScaleFrag);
        case ProgramType::DepthClear:
            return pair(depthClearVert, positionColorFrag);
        case ProgramType::Terrain:
            return pair(terrainVert, terrainFrag);
        case ProgramType::LineColor3D:
            return pair(lineColor3DVert, positionColorFrag);
        case ProgramType::Skybox:
            return pair(skyboxVert, skyboxFrag);
        case ProgramType::SkinnedTexture:
            // skinnedTextureVert calls the skinning functions unconditionally, so it needs them in
            // front but no define.
            return ShaderSources{std::string(skinningFunctions) + skinnedTextureVert, textureColor3DFrag};
        case ProgramType::SkinnedLitTexture:
            return litPair(lights, false, true, true);
        case ProgramType::LitTexture:
            return litPair(lights, false, false, true);
        case ProgramType::LitColor:
            return litPair(lights, false, false, false);
        case ProgramType::Texture3D:
            return pair(texture3DVert, textureColor3DFrag);
        case ProgramType::Color3D:
            return pair(texture3DVert, color3DFrag);
        case ProgramType::NormalMappedLitTexture:
            return litPair(lights, true, false, true);
        case ProgramType::SkinnedNormalMappedLitTexture:
            return litPair(lights, true, true, true);
        case ProgramType::ParticleTexture:
            return pair(particleVert, particleTextureFrag);
        case ProgramType::ParticleColor:
            return pair(particleVert, particleColorFrag);
        case ProgramType::Custom:
            break;
    }
    return std::nullopt;
}

}  // namespace engine::shaders
