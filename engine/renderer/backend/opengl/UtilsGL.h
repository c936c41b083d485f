// Translations from backend values to OpenGL enumerants, and the small rules of the GL backend
// that need no context (sampler mapping, unpack alignment, uniform sizes).
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/renderer/backend/PixelFormat.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend::gl {

GLenum toGLPrimitiveType(PrimitiveType type);
GLenum toGLIndexType(IndexFormat format);
GLenum toGLFrontFace(Winding winding);
GLenum toGLCullMode(CullMode mode);
GLenum toGLComparisonFunction(CompareFunction function);
GLenum toGLStencilOperation(StencilOperation operation);
GLenum toGLBlendOperation(BlendOperation operation);
GLenum toGLBlendFactor(BlendFactor factor);

GLint vertexFormatComponentCount(VertexFormat format);
GLenum vertexFormatGLType(VertexFormat format);

// Bytes of one element of a uniform of the GL type; 0 for samplers and unknown types.
unsigned uniformElementSize(GLenum type);

struct PixelFormatGL {
    GLint internalFormat = GL_RGBA;
    GLenum format = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
    bool isCompressed = false;
    // False for formats OpenGL cannot store (the GPU-specific compressed kinds, Auto, None,
    // BGRA8888): their bytes would be read with the RGBA defaults at a different size.
    bool hasGLUpload = false;
};
PixelFormatGL pixelFormatGL(PixelFormat format);

bool isPowerOfTwo(unsigned value);
GLint toGLMagFilter(SamplerFilter filter);
GLint toGLMinFilter(SamplerFilter filter, bool hasMipmaps, bool isPow2);
GLint toGLAddressMode(SamplerAddressMode mode, bool isPow2);
bool isMipmapFilter(GLint filter);
// Largest of 8, 4, 2, 1 dividing a row of the image, or 1 when a mipmap filter is in use.
GLint unpackAlignment(uint64_t width, unsigned bitsPerElement, GLint minFilter, GLint magFilter);

// Extension names are looked for as plain substrings, so "vertex_array_object" matches
// GL_ARB_vertex_array_object and GL_APPLE_vertex_array_object alike.
const char* featureExtensionName(FeatureType feature);
bool isFeatureInExtensions(FeatureType feature, std::string_view extensions);

struct UniformName {
    std::string name;
    bool isArray = false;
};
// GL reports arrays as "name[0]"; the engine stores them under "name".
UniformName parseActiveUniformName(std::string_view reported);

// glEnable or glDisable.
void setCapability(GLenum capability, bool enabled);

// Copies height rows of rowBytes each from source to target in reverse row order.
void copyRowsFlipped(const unsigned char* source, unsigned char* target, std::size_t rowBytes,
                     std::size_t height);

}  // namespace engine::backend::gl
