/*
 * GLSL text for flat drawing: coloured and textured geometry, discs, points, text, gradients and a
 * depth-only quad. Vertex stages hand colour and texture coordinates on through v_fragmentColor
 * and v_texCoord, and most fragment stages read one or both, so a pair fits when these names and
 * types agree. The macros from GlslChunks.h join the raw strings as adjacent literals; bodies
 * behind the textured head use u_texture and both varyings without declaring them, so that head
 * has to.
 */
#include "engine/renderer/shaders/BuiltinShaders.h"

#include "engine/renderer/shaders/GlslChunks.h"

namespace engine::shaders {

// The GL_ES branch exists because GLSL 1.10 on the desktop has no lowp qualifier.
const char* const positionColorVert =
    "\nattribute vec4 a_position;\nattribute vec4 a_color;\n\nuniform mat4 u_MVPMatrix;\n\n#ifdef "
    "GL_ES\nvarying "
    "lowp vec4 v_fragmentColor;\n#else\nvarying vec4 v_fragmentColor;\n#endif\n\nvoid main()\n{\n    "
    "gl_Position = "
    "u_MVPMatrix *  a_position;\n    v_fragmentColor = a_color;\n}\n";

// GLSL ES gives fragment floats no default precision, hence the guarded precision line. The stage
// accepts whatever colour a vertex stage puts in the varying.
const char* const positionColorFrag =
    "\n#ifdef GL_ES\nprecision lowp float;\n#endif\n\nvarying vec4 v_fragmentColor;\n\nvoid main()\n{\n    "
    "gl_FragColor = v_fragmentColor;\n}\n";

// Under GL_ES the coordinate is mediump while the colour is lowp: lowp may resolve only 1/256, too
// coarse to address single texels of a large texture.
const char* const positionTextureColorVert =
    "\nattribute vec4 a_position;\nattribute vec2 a_texCoord;\nattribute vec4 a_color;\n\nuniform mat4 "
    "u_MVPMatrix;\n\n#ifdef GL_ES\nvarying lowp vec4 v_fragmentColor;\nvarying mediump vec2 "
    "v_texCoord;\n#else\nvarying "
    "vec4 v_fragmentColor;\nvarying vec2 v_texCoord;\n#endif\n\nvoid main()\n{\n    gl_Position = "
    "u_MVPMatrix * "
    "a_position;\n    v_fragmentColor = a_color;\n    v_texCoord = a_texCoord;\n}\n";

const char* const positionTextureColorFrag =
    "\n#ifdef GL_ES\nprecision lowp float;\n#endif\n\nvarying vec4 v_fragmentColor;\nvarying vec2 "
    "v_texCoord;\n\nuniform sampler2D u_texture;\n\nvoid main()\n{\n    gl_FragColor = v_fragmentColor * "
    "texture2D(u_texture, v_texCoord);\n}\n";

// The colour leaves premultiplied: (1, 0.5, 0, 0.5) with u_alpha 0.5 has alpha 0.25 and becomes
// (0.25, 0.125, 0, 0.25). Blending should therefore use a source factor of one, or alpha is
// applied twice.
const char* const colorDiscVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform mat4 u_MVPMatrix;
uniform float u_alpha;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_Position = u_MVPMatrix * a_position;
    float alpha = a_color.a * u_alpha;
    v_fragmentColor = vec4(a_color.rgb * alpha, alpha);
    v_texCoord = a_texCoord;
}
)";

// v_texCoord is the offset from the centre in radii. (0.6, 0.8) has squared length 1 and is still
// inside; (0.8, 0.8) gives 1.28 and is multiplied to zero. Such pixels are not discarded, so they
// still reach blending and depth writes.
const char* const colorDiscFrag = ENGINE_GLSL_LOWP_PRECISION R"(

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    float inside = step(dot(v_texCoord, v_texCoord), 1.0);
    gl_FragColor = v_fragmentColor * inside;
}
)";

// The x of a_texCoord carries the point size in pixels and y is unused. Desktop GL obeys
// gl_PointSize only while program point size is enabled. The colour is premultiplied as in
// colorDiscVert.
const char* const colorPointVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform mat4 u_MVPMatrix;
uniform float u_alpha;

varying vec4 v_fragmentColor;

void main()
{
    gl_Position = u_MVPMatrix * a_position;
    gl_PointSize = a_texCoord.x;
    float alpha = a_color.a * u_alpha;
    v_fragmentColor = vec4(a_color.rgb * alpha, alpha);
}
)";

// The untransformed position doubles as the colour, so (0.2, 0.4, 0, 1) shows as that RGBA value.
const char* const positionOnlyVert = R"(
attribute vec4 a_position;

uniform mat4 u_MVPMatrix;

varying vec4 v_fragmentColor;

void main()
{
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_position;
}
)";

// Sends one colour for the whole draw through the usual varying, which lets positionColorFrag
// serve unchanged. Unlike the disc and point stages, it does not premultiply.
const char* const uniformColorVert = R"(
attribute vec4 a_position;

uniform mat4 u_MVPMatrix;
uniform vec4 u_color;

varying vec4 v_fragmentColor;

void main()
{
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = u_color;
}
)";

// The coordinate passes unflipped, whereas texture3DVert inverts y; data laid out for one appears
// upside down with the other.
const char* const positionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

uniform mat4 u_MVPMatrix;

varying vec2 v_texCoord;

void main()
{
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const positionTextureFrag = ENGINE_GLSL_LOWP_PRECISION R"(

varying vec2 v_texCoord;

uniform sampler2D u_texture;

void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// The test uses the texel's alpha before tinting, so fading the vertex colour never changes which
// pixels survive. Equality is dropped too: a limit of 0 removes fully transparent texels.
// Discarded pixels write no depth.
const char* const textureColorAlphaTestFrag = ENGINE_GLSL_TEXTURED_COLOR_FRAGMENT_HEAD R"(
uniform float u_alpha_value;

void main()
{
    vec4 texColor = texture2D(u_texture, v_texCoord);
    if (texColor.a <= u_alpha_value)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

// Only the texture's alpha is used, as glyph coverage; its colour channels have no effect.
const char* const textAlphaFrag = ENGINE_GLSL_TEXTURED_COLOR_FRAGMENT_HEAD R"(
uniform vec4 u_textColor;

void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(u_texture, v_texCoord).a);
}
)";

// The glyph atlas of outlined text keeps the glyph in alpha and glyph plus outline in red.
const char* const textEffectFrag = ENGINE_GLSL_TEXTURED_COLOR_FRAGMENT_HEAD R"(
uniform vec4 u_textColor;
uniform vec4 u_effectColor;
uniform int u_effectType;

void main()
{
    vec4 texel = texture2D(u_texture, v_texCoord);
    if (u_effectType == 1) {
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * texel.r * (1.0 - texel.a));
    } else if (u_effectType == 2) {
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * texel.r);
    } else {
        gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texel.a);
    }
}
)";

// Expects a distance field in alpha with the outline at 0.5. At 0.25 the text share is 0 and the
// glow is at half of u_effectColor.a; from 0.54 upwards only u_textColor remains.
const char* const textDistanceFieldGlowFrag = ENGINE_GLSL_TEXTURED_COLOR_FRAGMENT_HEAD R"(
uniform vec4 u_textColor;
uniform vec4 u_effectColor;

void main()
{
    float dist = texture2D(u_texture, v_texCoord).a;
    float edge = 0.04;
    float textAlpha = smoothstep(0.5 - edge, 0.5 + edge, dist);
    float glowAlpha = smoothstep(0.0, 0.5, dist) * u_effectColor.a;
    vec4 color = mix(vec4(u_effectColor.rgb, glowAlpha), u_textColor, textAlpha);
    gl_FragColor = v_fragmentColor * color;
}
)";

// Coverage rises from 0 at 0.46 to 1 at 0.54, so 0.48 gives about 0.16. The band is fixed in field
// units, so it widens on screen as the text is enlarged.
const char* const textDistanceFieldFrag = ENGINE_GLSL_TEXTURED_COLOR_FRAGMENT_HEAD R"(
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(u_texture, v_texCoord).a;
    float edge = 0.04;
    float alpha = smoothstep(0.5 - edge, 0.5 + edge, dist);
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * alpha);
}
)";

// Works in window coordinates: u_center and u_radius are in pixels, u_expand is the fraction of
// the radius painted in the start colour.
const char* const radialGradientFrag = ENGINE_GLSL_MEDIUMP_PRECISION R"(

uniform vec4 u_startColor;
uniform vec4 u_endColor;
uniform vec2 u_center;
uniform float u_radius;
uniform float u_expand;

void main()
{
    float radius = max(u_radius, 0.0001);
    float d = distance(gl_FragCoord.xy, u_center) / radius;
    float t = clamp((d - u_expand) / max(1.0 - u_expand, 0.0001), 0.0, 1.0);
    vec4 color = mix(u_startColor, u_endColor, t);
    gl_FragColor = color * (1.0 - step(1.0, d));
}
)";

// Both textures are read at the same coordinates, so their layouts must match. The texel is
// premultiplied here but the vertex colour is not: a tint of (1, 1, 1, 0.5) halves only alpha, so
// callers must premultiply it.
const char* const separateAlphaTextureFrag = ENGINE_GLSL_TEXTURED_COLOR_FRAGMENT_HEAD R"(
uniform sampler2D u_texture1;

void main()
{
    vec3 rgb = texture2D(u_texture, v_texCoord).rgb;
    float alpha = texture2D(u_texture1, v_texCoord).r;
    gl_FragColor = v_fragmentColor * vec4(rgb * alpha, alpha);
}
)";

// The weights add up to 1, so white stays white, and the grey of a premultiplied colour is itself
// correctly premultiplied.
const char* const separateAlphaTextureGrayFrag = ENGINE_GLSL_TEXTURED_COLOR_FRAGMENT_HEAD R"(
uniform sampler2D u_texture1;

void main()
{
    vec3 rgb = texture2D(u_texture, v_texCoord).rgb;
    float alpha = texture2D(u_texture1, v_texCoord).r;
    vec4 color = v_fragmentColor * vec4(rgb * alpha, alpha);
    float gray = dot(color.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = vec4(gray, gray, gray, color.a);
}
)";

// Grey is taken after tinting, so the tint affects brightness but leaves no hue: opaque pure red
// becomes 0.2126 in all three channels.
const char* const grayScaleFrag = ENGINE_GLSL_TEXTURED_COLOR_FRAGMENT_HEAD R"(

void main()
{
    vec4 color = v_fragmentColor * texture2D(u_texture, v_texCoord);
    float gray = dot(color.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = vec4(gray, gray, gray, color.a);
}
)";

// No matrix is applied: xy must already be clip coordinates from -1 to 1. With w at 1, u_depth is
// the normalised depth, so under the default depth range 1 stores 1.0 and 0 stores 0.5; values
// beyond -1 to 1 are clipped.
const char* const depthClearVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;

uniform float u_depth;

varying vec4 v_fragmentColor;

void main()
{
    gl_Position = vec4(a_position.xy, u_depth, 1.0);
    v_fragmentColor = a_color;
}
)";

}  // namespace engine::shaders
