/*
 * GLSL text for scene drawing: terrain, lines, sky, plain and skinned meshes, particles and lit
 * meshes. skinningFunctions is no stage of its own but a block that goes ahead of a vertex body
 * that skins. litVert and litFrag are one pair of bodies whose variants are chosen by defines in
 * front of them; both must receive the same light counts, because these size the varying arrays
 * that link the two.
 */
#include "engine/renderer/shaders/BuiltinShaders.h"

#include "engine/renderer/shaders/GlslChunks.h"

namespace engine::shaders {

const char* const terrainVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;

uniform mat4 u_MVPMatrix;

varying vec2 v_texCoord;
varying vec3 v_normal;

void main()
{
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_normal = a_normal;
}
)";

// Up to four detail textures blended by the alpha map's channels, lit by a light map or, without
// one, by the light direction.
const char* const terrainFrag = ENGINE_GLSL_MEDIUMP_PRECISION R"(

varying vec2 v_texCoord;
varying vec3 v_normal;

uniform int u_has_alpha;
uniform int u_has_light_map;
uniform sampler2D u_alphaMap;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_lightMap;
uniform float u_detailSize[4];
uniform vec3 u_lightDir;

void main()
{
    vec4 lightColor;
    if (u_has_light_map > 0) {
        lightColor = texture2D(u_lightMap, v_texCoord);
    } else {
        float lambert = max(dot(normalize(v_normal), -normalize(u_lightDir)), 0.0);
        lightColor = vec4(lambert, lambert, lambert, 1.0);
    }
    if (u_has_alpha <= 0) {
        gl_FragColor = texture2D(u_texture0, v_texCoord) * lightColor;
        return;
    }
    vec4 blend = texture2D(u_alphaMap, v_texCoord);
    vec3 color = texture2D(u_texture0, v_texCoord * u_detailSize[0]).rgb * blend.r
               + texture2D(u_texture1, v_texCoord * u_detailSize[1]).rgb * blend.g
               + texture2D(u_texture2, v_texCoord * u_detailSize[2]).rgb * blend.b
               + texture2D(u_texture3, v_texCoord * u_detailSize[3]).rgb * blend.a;
    gl_FragColor = vec4(color * lightColor.rgb, 1.0);
}
)";

// The position has three components, so w is set to 1 here to let the matrix's translation apply.
const char* const lineColor3DVert = R"(
attribute vec3 a_position;
attribute vec4 a_color;

uniform mat4 u_MVPMatrix;

varying vec4 v_fragmentColor;

void main()
{
    gl_Position = u_MVPMatrix * vec4(a_position, 1.0);
    v_fragmentColor = a_color;
}
)";

// z = w puts every vertex on the far plane, so the sky stays behind the scene.
const char* const skyboxVert = R"(
attribute vec3 a_position;

uniform mat4 u_cameraRot;

varying vec3 v_reflect;

void main()
{
    vec4 direction = u_cameraRot * vec4(a_position, 1.0);
    v_reflect = direction.xyz;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";

// A cube lookup depends only on direction, so v_reflect needs no normalising after interpolation.
// With the default depth range the sky arrives at depth 1.0; against a buffer cleared to 1.0 a
// GL_LESS test would reject it, while GL_LEQUAL lets it through.
const char* const skyboxFrag = ENGINE_GLSL_MEDIUMP_PRECISION R"(

varying vec3 v_reflect;

uniform samplerCube u_Env;
uniform vec4 u_color;

void main()
{
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
}
)";

// Each joint is a 3 x 4 matrix stored as three rows in the palette.
const char* const skinningFunctions = R"(
#define SKINNING_JOINT_COUNT 60

attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;

uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

void addJoint(float weight, float jointIndex, inout vec4 row0, inout vec4 row1, inout vec4 row2)
{
    int base = int(jointIndex) * 3;
    row0 += u_matrixPalette[base] * weight;
    row1 += u_matrixPalette[base + 1] * weight;
    row2 += u_matrixPalette[base + 2] * weight;
}

void skinningRows(out vec4 row0, out vec4 row1, out vec4 row2)
{
    row0 = vec4(0.0);
    row1 = vec4(0.0);
    row2 = vec4(0.0);
    addJoint(a_blendWeight.x, a_blendIndex.x, row0, row1, row2);
    addJoint(a_blendWeight.y, a_blendIndex.y, row0, row1, row2);
    addJoint(a_blendWeight.z, a_blendIndex.z, row0, row1, row2);
    addJoint(a_blendWeight.w, a_blendIndex.w, row0, row1, row2);
}

vec4 skinPosition(vec4 position, vec4 row0, vec4 row1, vec4 row2)
{
    return vec4(dot(position, row0), dot(position, row1), dot(position, row2), position.w);
}

vec3 skinDirection(vec3 direction, vec4 row0, vec4 row1, vec4 row2)
{
    return vec3(dot(direction, row0.xyz), dot(direction, row1.xyz), dot(direction, row2.xyz));
}
)";

// Skinning comes first, in the space of the mesh, and the matrix follows. skinningRows sums weight
// times joint rows and skinPosition keeps w, so the four weights should add up to 1: with identity
// joints, a sum of 0.5 would halve the position. Joint 2 reads palette rows 6 to 8. A slot of
// weight 0 still reads the palette, so its index must also lie within 0 to 59.
const char* const skinnedTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

uniform mat4 u_MVPMatrix;

varying vec2 v_texCoord;

void main()
{
    vec4 row0;
    vec4 row1;
    vec4 row2;
    skinningRows(row0, row1, row2);
    gl_Position = u_MVPMatrix * skinPosition(a_position, row0, row1, row2);
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// Needs nothing from the vertex stage but v_texCoord, which is why skinned and unskinned meshes
// can share it. A white u_color leaves the texture unchanged.
const char* const textureColor3DFrag = ENGINE_GLSL_MEDIUMP_PRECISION R"(

varying vec2 v_texCoord;

uniform sampler2D u_texture;
uniform vec4 u_color;

void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord) * u_color;
}
)";

// Flips y, so 0.25 becomes 0.75. GL places the first uploaded image row at coordinate 0, so this
// suits images stored top row first on meshes whose coordinate grows upwards. skinnedTextureVert,
// particleVert and litVert flip the same way; a change here alone would make skinned and unskinned
// meshes disagree.
const char* const texture3DVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

uniform mat4 u_MVPMatrix;

varying vec2 v_texCoord;

void main()
{
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// Reads no varying, so a vertex stage that also writes v_texCoord can be linked with it.
const char* const color3DFrag = ENGINE_GLSL_MEDIUMP_PRECISION R"(

uniform vec4 u_color;

void main()
{
    gl_FragColor = u_color;
}
)";

// Applies u_PMatrix alone. In litVert the matrix of that name takes view-space positions, so if it
// is given the same value here, particle vertices must already be in view space, with any facing
// towards the camera worked out beforehand.
const char* const particleVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform mat4 u_PMatrix;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_Position = u_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// Texel, particle colour and u_color multiply per channel, alpha included: alphas of 0.5, 0.5 and
// 1 give 0.25. Nothing is premultiplied here, so the blend mode must suit the texture and colours
// supplied.
const char* const particleTextureFrag = ENGINE_GLSL_TEXTURED_COLOR_FRAGMENT_HEAD R"(
uniform vec4 u_color;

void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_fragmentColor * u_color;
}
)";

// Untextured counterpart of particleTextureFrag; the coordinate particleVert writes is simply not
// read.
const char* const particleColorFrag = ENGINE_GLSL_LOWP_PRECISION R"(

varying vec4 v_fragmentColor;

uniform vec4 u_color;

void main()
{
    gl_FragColor = v_fragmentColor * u_color;
}
)";

// Makes litVert skin the position and normal, and the tangent and binormal when normal mapping is
// on, before the view and normal matrices apply. litVert tests it with #ifdef, so the value does
// not matter: defining it as 0 would still switch skinning on. The newlines keep the directive on
// a line of its own.
const char* const skinningDefine = "\n#define USE_SKINNING 1 \n";
// Removes the u_texture sampler and its lookup from litFrag, leaving u_color as the base colour. A
// normal map, if enabled, is still sampled.
const char* const withoutTextureDefine = "\n#define LIT_WITHOUT_TEXTURE 1 \n";

// Lighting happens in view space. With normal mapping the normal comes from the normal map,
// turned into view space by the interpolated tangent frame.
const char* const litVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
#ifdef USE_NORMAL_MAPPING
attribute vec3 a_tangent;
attribute vec3 a_binormal;
#endif

uniform mat4 u_MVMatrix;
uniform mat4 u_PMatrix;
uniform mat3 u_NormalMatrix;

#if MAX_POINT_LIGHT_NUM > 0
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if MAX_SPOT_LIGHT_NUM > 0
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif

varying vec2 v_texCoord;
varying vec3 v_normal;
#ifdef USE_NORMAL_MAPPING
varying vec3 v_tangent;
varying vec3 v_binormal;
#endif

void main()
{
    vec4 position = a_position;
    vec3 normal = a_normal;
#ifdef USE_NORMAL_MAPPING
    vec3 tangent = a_tangent;
    vec3 binormal = a_binormal;
#endif
#ifdef USE_SKINNING
    vec4 row0;
    vec4 row1;
    vec4 row2;
    skinningRows(row0, row1, row2);
    position = skinPosition(position, row0, row1, row2);
    normal = skinDirection(normal, row0, row1, row2);
#ifdef USE_NORMAL_MAPPING
    tangent = skinDirection(tangent, row0, row1, row2);
    binormal = skinDirection(binormal, row0, row1, row2);
#endif
#endif
    vec4 viewPosition = u_MVMatrix * position;
    v_normal = u_NormalMatrix * normal;
#ifdef USE_NORMAL_MAPPING
    v_tangent = u_NormalMatrix * tangent;
    v_binormal = u_NormalMatrix * binormal;
#endif
#if MAX_POINT_LIGHT_NUM > 0
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)
        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i] - viewPosition.xyz;
#endif
#if MAX_SPOT_LIGHT_NUM > 0
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)
        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - viewPosition.xyz;
#endif
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = u_PMatrix * viewPosition;
}
)";

const char* const litFrag = ENGINE_GLSL_MEDIUMP_PRECISION R"(

#if MAX_DIRECTIONAL_LIGHT_NUM > 0
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if MAX_POINT_LIGHT_NUM > 0
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if MAX_SPOT_LIGHT_NUM > 0
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
uniform vec3 u_AmbientLightSourceColor;
uniform vec4 u_color;
#ifndef LIT_WITHOUT_TEXTURE
uniform sampler2D u_texture;
#endif
#ifdef USE_NORMAL_MAPPING
uniform sampler2D u_normalTex;
varying vec3 v_tangent;
varying vec3 v_binormal;
#endif

varying vec2 v_texCoord;
varying vec3 v_normal;

vec3 diffuse(vec3 normal, vec3 toLight, vec3 color, float attenuation)
{
    return color * max(dot(normal, toLight), 0.0) * attenuation;
}

float rangeAttenuation(vec3 toLight, float rangeInverse)
{
    vec3 scaled = toLight * rangeInverse;
    return clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
}

void main()
{
#ifdef USE_NORMAL_MAPPING
    vec3 mapped = texture2D(u_normalTex, v_texCoord).xyz * 2.0 - 1.0;
    vec3 normal = normalize(mat3(normalize(v_tangent), normalize(v_binormal), normalize(v_normal)) * mapped);
#else
    vec3 normal = normalize(v_normal);
#endif
    vec3 light = u_AmbientLightSourceColor;
#if MAX_DIRECTIONAL_LIGHT_NUM > 0
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i)
        light += diffuse(normal, normalize(-u_DirLightSourceDirection[i]), u_DirLightSourceColor[i], 1.0);
#endif
#if MAX_POINT_LIGHT_NUM > 0
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 toLight = v_vertexToPointLightDirection[i];
        float attenuation = rangeAttenuation(toLight, u_PointLightSourceRangeInverse[i]);
        light += diffuse(normal, normalize(toLight), u_PointLightSourceColor[i], attenuation);
    }
#endif
#if MAX_SPOT_LIGHT_NUM > 0
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 toLight = v_vertexToSpotLightDirection[i];
        vec3 direction = normalize(toLight);
        float spotCos = dot(direction, -normalize(u_SpotLightSourceDirection[i]));
        float cone = smoothstep(u_SpotLightSourceOuterAngleCos[i], u_SpotLightSourceInnerAngleCos[i], spotCos);
        float attenuation = rangeAttenuation(toLight, u_SpotLightSourceRangeInverse[i]) * cone;
        light += diffuse(normal, direction, u_SpotLightSourceColor[i], attenuation);
    }
#endif
#ifdef LIT_WITHOUT_TEXTURE
    gl_FragColor = u_color * vec4(light, 1.0);
#else
    gl_FragColor = texture2D(u_texture, v_texCoord) * u_color * vec4(light, 1.0);
#endif
}
)";

}  // namespace engine::shaders
