// Text that begins many of the built-in GLSL sources. These are macros so that a source can put
// one in front of its own raw literal and still be a single string literal.
#pragma once

#define ENGINE_GLSL_LOWP_PRECISION "\n#ifdef GL_ES\nprecision lowp float;\n#endif"
#define ENGINE_GLSL_MEDIUMP_PRECISION "\n#ifdef GL_ES\nprecision mediump float;\n#endif"

// The head of a fragment stage that tints a texture by the vertex colour.
#define ENGINE_GLSL_TEXTURED_COLOR_FRAGMENT_HEAD \
    ENGINE_GLSL_LOWP_PRECISION                   \
    "\n\nvarying vec4 v_fragmentColor;\nvarying vec2 v_texCoord;\n\nuniform sampler2D u_texture;"
