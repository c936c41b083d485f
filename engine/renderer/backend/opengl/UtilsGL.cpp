/*
 * Turns the engine's backend enums into OpenGL enumerants and works out the sampler, row
 * alignment, extension and uniform name rules that the GL backend needs. The functions share no
 * state and need no call order; apart from setCapability they make no GL calls, so they run
 * without a context. The enum translations give unlisted values a fixed result instead of failing.
 * For textures, pixelFormatGL supplies the upload formats and the sampler functions supply the
 * filters, which unpackAlignment then takes in their translated GL form.
 */
#include "engine/renderer/backend/opengl/UtilsGL.h"

#include <cstring>

namespace engine::backend::gl {

GLenum toGLPrimitiveType(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Point:
            return GL_POINTS;
        case PrimitiveType::Line:
            return GL_LINES;
        case PrimitiveType::LineStrip:
            return GL_LINE_STRIP;
        case PrimitiveType::Triangle:
            return GL_TRIANGLES;
        case PrimitiveType::TriangleStrip:
            return GL_TRIANGLE_STRIP;
    }
    // Reached just by values outside the cases above, such as a cast 9, which is then drawn as
    // triangles.
    return GL_TRIANGLES;
}

GLenum toGLIndexType(IndexFormat format) {
    switch (format) {
        case IndexFormat::UnsignedShort:
            return GL_UNSIGNED_SHORT;
        case IndexFormat::UnsignedInt:
            return GL_UNSIGNED_INT;
    }
    // GL_BYTE is not an index type that glDrawElements accepts, so an unknown format passed there
    // raises GL_INVALID_ENUM instead of reading indices at a wrong size.
    return GL_BYTE;
}

GLenum toGLFrontFace(Winding winding) { return winding == Winding::Clockwise ? GL_CW : GL_CCW; }

// Any mode other than Back gives GL_FRONT, so "no culling" can't be expressed through this result.
// Culling is turned off by disabling GL_CULL_FACE.
GLenum toGLCullMode(CullMode mode) { return mode == CullMode::Back ? GL_BACK : GL_FRONT; }

GLenum toGLComparisonFunction(CompareFunction function) {
    switch (function) {
        case CompareFunction::Never:
            return GL_NEVER;
        case CompareFunction::Less:
            return GL_LESS;
        case CompareFunction::LessEqual:
            return GL_LEQUAL;
        case CompareFunction::Greater:
            return GL_GREATER;
        case CompareFunction::GreaterEqual:
            return GL_GEQUAL;
        case CompareFunction::Equal:
            return GL_EQUAL;
        case CompareFunction::NotEqual:
            return GL_NOTEQUAL;
        // Always leaves the switch to share its return with unlisted values, so an unknown
        // function lets the test pass rather than hiding the geometry.
        case CompareFunction::Always:
            break;
    }
    return GL_ALWAYS;
}

GLenum toGLStencilOperation(StencilOperation operation) {
    switch (operation) {
        case StencilOperation::Zero:
            return GL_ZERO;
        case StencilOperation::Replace:
            return GL_REPLACE;
        case StencilOperation::Invert:
            return GL_INVERT;
        case StencilOperation::IncrementWrap:
            return GL_INCR_WRAP;
        case StencilOperation::DecrementWrap:
            return GL_DECR_WRAP;
        // Keep shares the return below with unlisted values, which therefore leave the stencil
        // buffer unchanged.
        case StencilOperation::Keep:
            break;
    }
    return GL_KEEP;
}

GLenum toGLBlendOperation(BlendOperation operation) {
    switch (operation) {
        case BlendOperation::Subtract:
            return GL_FUNC_SUBTRACT;
        case BlendOperation::ReverseSubtract:
            return GL_FUNC_REVERSE_SUBTRACT;
        case BlendOperation::Add:
            break;
    }
    return GL_FUNC_ADD;
}

GLenum toGLBlendFactor(BlendFactor factor) {
    switch (factor) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::SrcColor:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstColor:
            return GL_DST_COLOR;
        case BlendFactor::OneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::DstAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::SrcAlphaSaturate:
            return GL_SRC_ALPHA_SATURATE;
        case BlendFactor::One:
            break;
    }
    // The reserved constant-colour values fall here too: the engine sets no blend colour.
    return GL_ONE;
}

GLint vertexFormatComponentCount(VertexFormat format) {
    switch (format) {
        case VertexFormat::Float4:
        case VertexFormat::Int4:
        case VertexFormat::UByte4:
            return 4;
        case VertexFormat::Float3:
        case VertexFormat::Int3:
            return 3;
        case VertexFormat::Float2:
        case VertexFormat::Int2:
            return 2;
        case VertexFormat::Float:
        case VertexFormat::Int:
            return 1;
    }
    // GL accepts 1 to 4 components per attribute, so 0 can't be confused with a real format.
    return 0;
}

GLenum vertexFormatGLType(VertexFormat format) {
    switch (format) {
        case VertexFormat::Float4:
        case VertexFormat::Float3:
        case VertexFormat::Float2:
        case VertexFormat::Float:
            return GL_FLOAT;
        case VertexFormat::UByte4:
            return GL_UNSIGNED_BYTE;
        // Covers the Int formats and also unknown values. An unknown format is therefore
        // recognised by its component count of 0, not by its type.
        default:
            return GL_INT;
    }
}

// Sizes are those of tightly packed client data, without the padding of uniform block layouts: a
// vec3 is 3 * 4 = 12 bytes and a mat3 is 9 * 4 = 36. For an array the result covers one element,
// so the caller multiplies by the element count.
unsigned uniformElementSize(GLenum type) {
    switch (type) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE:
            return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT:
            return 2;
        case GL_INT:
        case GL_UNSIGNED_INT:
        case GL_FLOAT:
        // Boolean uniforms are set through the int or float glUniform calls, hence four bytes per
        // component rather than one.
        case GL_BOOL:
            return 4;
        case GL_FLOAT_VEC2:
        case GL_INT_VEC2:
        case GL_BOOL_VEC2:
            return 8;
        case GL_FLOAT_VEC3:
        case GL_INT_VEC3:
        case GL_BOOL_VEC3:
            return 12;
        case GL_FLOAT_VEC4:
        case GL_INT_VEC4:
        case GL_BOOL_VEC4:
        case GL_FLOAT_MAT2:
            return 16;
        case GL_FLOAT_MAT3:
            return 36;
        case GL_FLOAT_MAT4:
            return 64;
        default:
            return 0;
    }
}

PixelFormatGL pixelFormatGL(PixelFormat format) {
    // The initialisers follow the member order of PixelFormatGL. The last two are both bool,
    // isCompressed then hasGLUpload, so swapping them would still compile.
    const auto plain = [](GLint internalFormat, GLenum glFormat, GLenum type) {
        return PixelFormatGL{internalFormat, glFormat, type, false, true};
    };
    // glCompressedTexImage2D takes just an internal format, so format and type have no meaning
    // here. The -1 becomes the largest GLenum, which GL rejects if it reaches an uncompressed
    // upload by mistake.
    const auto compressed = [](GLint internalFormat) {
        return PixelFormatGL{internalFormat, static_cast<GLenum>(-1), static_cast<GLenum>(-1), true, true};
    };
    switch (format) {
        case PixelFormat::RGBA8888:
            return plain(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
        case PixelFormat::RGB888:
            return plain(GL_RGB, GL_RGB, GL_UNSIGNED_BYTE);
        case PixelFormat::RGB565:
            // Differs from RGB888 in the type alone: one 16-bit value holds the whole pixel, so
            // dropping the type would make GL read three bytes per pixel.
            return plain(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        case PixelFormat::A8:
            // The alpha and luminance formats below are legacy ones that core profile contexts do
            // not accept. GL_ALPHA samples as (0, 0, 0, A), GL_LUMINANCE as (L, L, L, 1) and
            // GL_LUMINANCE_ALPHA as (L, L, L, A).
            return plain(GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE);
        case PixelFormat::I8:
            return plain(GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE);
        case PixelFormat::AI88:
            return plain(GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE);
        case PixelFormat::RGBA4444:
            return plain(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
        case PixelFormat::RGB5A1:
            return plain(GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
        case PixelFormat::S3TC_DXT1:
            return compressed(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT);
        case PixelFormat::S3TC_DXT3:
            return compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT);
        case PixelFormat::S3TC_DXT5:
            return compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
        case PixelFormat::D24S8:
            return plain(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
        // The result looks like RGBA8888 except that hasGLUpload stays false, so callers have to
        // test that flag before using the other fields.
        default:
            return PixelFormatGL{};
    }
}

// Subtracting 1 flips the lowest set bit and the zeros below it, so the AND is 0 when there was a
// single bit: 64 & 63 is 0, while 100 & 99 is 96. For 0 the subtraction wraps to all ones and the
// AND is 0, so 0 counts as a power of two.
bool isPowerOfTwo(unsigned value) { return (value & (value - 1)) == 0; }

// GL allows just these two filters for magnification, so the mipmap variants, even
// NearestMipmapNearest, become GL_LINEAR along with DontCare.
GLint toGLMagFilter(SamplerFilter filter) {
    return filter == SamplerFilter::Nearest ? GL_NEAREST : GL_LINEAR;
}

GLint toGLMinFilter(SamplerFilter filter, bool hasMipmaps, bool isPow2) {
    // For a mipmapped texture whose size is not a power of two, no mipmap filter is returned. Only
    // plain Linear stays linear; LinearMipmapLinear drops to GL_NEAREST.
    if (hasMipmaps && !isPow2) {
        return filter == SamplerFilter::Linear ? GL_LINEAR : GL_NEAREST;
    }
    switch (filter) {
        case SamplerFilter::Nearest:
            return GL_NEAREST;
        case SamplerFilter::NearestMipmapNearest:
            return GL_NEAREST_MIPMAP_NEAREST;
        case SamplerFilter::NearestMipmapLinear:
            return GL_NEAREST_MIPMAP_LINEAR;
        case SamplerFilter::Linear:
            return GL_LINEAR;
        case SamplerFilter::LinearMipmapLinear:
            return GL_LINEAR_MIPMAP_LINEAR;
        case SamplerFilter::LinearMipmapNearest:
            return GL_LINEAR_MIPMAP_NEAREST;
        // DontCare minifies with GL_NEAREST, whereas toGLMagFilter turns it into GL_LINEAR.
        case SamplerFilter::DontCare:
            break;
    }
    return GL_NEAREST;
}

GLint toGLAddressMode(SamplerAddressMode mode, bool isPow2) {
    // OpenGL ES 2.0 samples textures of other sizes only when they clamp to the edge, so Repeat,
    // MirrorRepeat and DontCare are all overridden here.
    if (!isPow2 && mode != SamplerAddressMode::ClampToEdge) {
        return GL_CLAMP_TO_EDGE;
    }
    switch (mode) {
        case SamplerAddressMode::Repeat:
            return GL_REPEAT;
        case SamplerAddressMode::MirrorRepeat:
            return GL_MIRRORED_REPEAT;
        case SamplerAddressMode::ClampToEdge:
            return GL_CLAMP_TO_EDGE;
        case SamplerAddressMode::DontCare:
            break;
    }
    return GL_REPEAT;
}

bool isMipmapFilter(GLint filter) {
    return filter == GL_NEAREST_MIPMAP_NEAREST || filter == GL_LINEAR_MIPMAP_NEAREST ||
           filter == GL_NEAREST_MIPMAP_LINEAR || filter == GL_LINEAR_MIPMAP_LINEAR;
}

GLint unpackAlignment(uint64_t width, unsigned bitsPerElement, GLint minFilter, GLint magFilter) {
    // One alignment has to fit the rows of each level. RGB888 rows of 8, 4 and 2 pixels take 24,
    // 12 and 6 bytes, whose best alignments are 8, 4 and 2; 1 divides them all.
    if (isMipmapFilter(minFilter) || isMipmapFilter(magFilter)) {
        return 1;
    }
    // Multiplying before dividing keeps formats below 8 bits: 3 pixels of 4 bits give 12 / 8 = 1
    // byte, where 4 / 8 would already be 0. The 64-bit width makes the product 64-bit too.
    const uint64_t bytesPerRow = width * bitsPerElement / 8;
    // GL steps from row to row by the row size rounded up to the alignment, so tightly packed
    // 9-byte rows read with alignment 4 would drift by 3 bytes each. The largest divisor is tested
    // first because multiples of 8 also pass the later tests. A row of 0 bytes gives 8.
    if (bytesPerRow % 8 == 0) {
        return 8;
    }
    if (bytesPerRow % 4 == 0) {
        return 4;
    }
    if (bytesPerRow % 2 == 0) {
        return 2;
    }
    return 1;
}

const char* featureExtensionName(FeatureType feature) {
    switch (feature) {
        case FeatureType::S3tc:
            return "GL_EXT_texture_compression_s3tc";
        case FeatureType::AmdCompressedAtc:
            return "GL_AMD_compressed_ATC_texture";
        case FeatureType::Pvrtc:
            return "GL_IMG_texture_compression_pvrtc";
        case FeatureType::ImgFormatBgra8888:
            return "GL_IMG_texture_format_BGRA8888";
        case FeatureType::DiscardFramebuffer:
            return "GL_EXT_discard_framebuffer";
        case FeatureType::PackedDepthStencil:
            return "GL_OES_packed_depth_stencil";
        case FeatureType::VertexArrayObject:
            return "vertex_array_object";
        case FeatureType::MapBuffer:
            return "GL_OES_mapbuffer";
        case FeatureType::Depth24:
            return "GL_OES_depth24";
        // Etc1 has no extension name here, so isFeatureInExtensions reports it as absent, in line
        // with pixelFormatGL, which has no entry for ETC.
        case FeatureType::Etc1:
            break;
    }
    return nullptr;
}

bool isFeatureInExtensions(FeatureType feature, std::string_view extensions) {
    const char* name = featureExtensionName(feature);
    // The null test must stay first, because find would build a string_view from the pointer,
    // which is undefined for null.
    return name != nullptr && extensions.find(name) != std::string_view::npos;
}

UniformName parseActiveUniformName(std::string_view reported) {
    // The shortest array name, such as "a[0]", has four characters. A bare "[0]" is therefore kept
    // whole instead of becoming an empty name.
    if (reported.size() > 3) {
        // Searching from the end drops just the last subscript: "u_lights[0].color[0]" becomes
        // "u_lights[0].color".
        const std::size_t bracket = reported.rfind('[');
        if (bracket != std::string_view::npos) {
            // The name is copied, so it stays valid after the buffer behind reported is reused for
            // the next uniform.
            return {std::string(reported.substr(0, bracket)), true};
        }
    }
    return {std::string(reported), false};
}

void setCapability(GLenum capability, bool enabled) {
    if (enabled) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

void copyRowsFlipped(const unsigned char* source, unsigned char* target, std::size_t rowBytes,
                     std::size_t height) {
    for (std::size_t row = 0; row < height; ++row) {
        // With 3 rows of 2 bytes, row 0 goes to offset (3 - 1 - 0) * 2 = 4 and row 2 to offset 0.
        // Both buffers need height * rowBytes bytes and must not overlap, since memcpy forbids it
        // and an in-place flip would overwrite unread rows. With height 0 the loop body never
        // runs, so height - 1 can't wrap.
        std::memcpy(target + (height - 1 - row) * rowBytes, source + row * rowBytes, rowBytes);
    }
}

}  // namespace engine::backend::gl
