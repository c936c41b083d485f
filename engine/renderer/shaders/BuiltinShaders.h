// GLSL 1.10 sources of the built-in programs, compiled into the engine.
#pragma once

namespace engine::shaders {

extern const char* const positionColorVert;
extern const char* const positionColorFrag;
extern const char* const positionTextureColorVert;
extern const char* const positionTextureColorFrag;

extern const char* const colorDiscVert;
extern const char* const colorDiscFrag;
extern const char* const colorPointVert;
extern const char* const positionOnlyVert;
extern const char* const uniformColorVert;
extern const char* const positionTextureVert;
extern const char* const positionTextureFrag;
extern const char* const textureColorAlphaTestFrag;
extern const char* const textAlphaFrag;
extern const char* const textEffectFrag;
extern const char* const textDistanceFieldGlowFrag;
extern const char* const textDistanceFieldFrag;
extern const char* const radialGradientFrag;
extern const char* const separateAlphaTextureFrag;
extern const char* const separateAlphaTextureGrayFrag;
extern const char* const grayScaleFrag;
extern const char* const depthClearVert;

extern const char* const terrainVert;
extern const char* const terrainFrag;
extern const char* const lineColor3DVert;
extern const char* const skyboxVert;
extern const char* const skyboxFrag;
// Declares the joint attributes and palette and the skinning functions; placed before the
// vertex stages that skin.
extern const char* const skinningFunctions;
extern const char* const skinnedTextureVert;
extern const char* const textureColor3DFrag;
extern const char* const texture3DVert;
extern const char* const color3DFrag;
extern const char* const particleVert;
extern const char* const particleTextureFrag;
extern const char* const particleColorFrag;

// The lit programs share one vertex and one fragment body; these lines, placed before a body
// (after the light-count defines), select its variant. A skinned lit vertex stage also needs
// skinningFunctions before its body.
extern const char* const skinningDefine;
extern const char* const withoutTextureDefine;
extern const char* const litVert;
extern const char* const litFrag;

}  // namespace engine::shaders
