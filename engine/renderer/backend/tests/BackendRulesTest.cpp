// The backend's rules that need no GL context: pixel-format sizes, sampler mapping, unpack
// alignment, feature lookup, uniform names and the GL translation tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/renderer/backend/PixelFormat.h"
#include "engine/renderer/backend/ShaderCache.h"
#include "engine/renderer/backend/opengl/DepthStencilStateGL.h"
#include "engine/renderer/backend/opengl/UtilsGL.h"

namespace engine::backend {
namespace {

TEST(PixelFormatTest, BitsPerElementFollowTheFormatTable) {
    struct Case {
        PixelFormat format;
        unsigned bits;
    };
    // Block-compressed formats count the average bits per pixel: a DXT1 block stores 4 x 4 pixels
    // in 8 bytes, so 64 / 16 = 4, and the 16-byte DXT3 and DXT5 blocks give 8. The last row casts
    // a raw 25 and expects 0, the same answer as for None and Auto.
    const Case cases[] = {
        {PixelFormat::None, 0},
        {PixelFormat::Auto, 0},
        {PixelFormat::BGRA8888, 32},
        {PixelFormat::RGBA8888, 32},
        {PixelFormat::RGB888, 24},
        {PixelFormat::RGB565, 16},
        {PixelFormat::A8, 8},
        {PixelFormat::I8, 8},
        {PixelFormat::AI88, 16},
        {PixelFormat::RGBA4444, 16},
        {PixelFormat::RGB5A1, 16},
        {PixelFormat::PVRTC4, 4},
        {PixelFormat::PVRTC4A, 4},
        {PixelFormat::PVRTC2, 2},
        {PixelFormat::PVRTC2A, 2},
        {PixelFormat::ETC, 4},
        {PixelFormat::S3TC_DXT1, 4},
        {PixelFormat::S3TC_DXT3, 8},
        {PixelFormat::S3TC_DXT5, 8},
        {PixelFormat::ATC_RGB, 4},
        {PixelFormat::ATC_EXPLICIT_ALPHA, 8},
        {PixelFormat::ATC_INTERPOLATED_ALPHA, 8},
        {PixelFormat::B5G6R5, 16},
        {PixelFormat::BGR5A1, 16},
        {PixelFormat::ABGR4, 16},
        {PixelFormat::D24S8, 32},
        {static_cast<PixelFormat>(25), 0},
    };
    for (const Case& c : cases) {
        // Adds the format's number to any failure message, since every row fails on the same line
        // otherwise.
        SCOPED_TRACE(static_cast<int>(c.format));
        EXPECT_EQ(bitsPerElement(c.format), c.bits);
    }
}

TEST(PixelFormatTest, ImageByteCountIsComputedIn64BitsAndRefusesOverflow) {
    struct Case {
        const char* name;
        PixelFormat format;
        uint64_t width;
        uint64_t height;
        // An empty optional means the count could not be represented, which is different from a
        // valid count of 0 bytes.
        std::optional<uint64_t> expected;
    };
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    // The 3 x 1 PVRTC4 image has 12 bits, which round down to 1 byte. The two refusals fail at
    // different steps: kMax * 2 already overflows as a pixel count, while 2^32 * 2^30 = 2^62
    // pixels still fit and only the multiplication by 32 bits, giving 2^67, does not.
    const Case cases[] = {
        {"empty", PixelFormat::RGBA8888, 0, 0, 0},
        {"3 x 3 RGB888", PixelFormat::RGB888, 3, 3, 27},
        {"half-byte texels round down", PixelFormat::PVRTC4, 3, 1, 1},
        // 65536 x 65536 x 4 bytes overflows 32-bit arithmetic.
        {"beyond 32 bits", PixelFormat::RGBA8888, 65536, 65536, 17179869184ull},
        {"none has no bytes", PixelFormat::None, 100, 100, 0},
        {"pixel count overflows", PixelFormat::A8, kMax, 2, std::nullopt},
        {"bit count overflows", PixelFormat::RGBA8888, uint64_t{1} << 32, uint64_t{1} << 30, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(imageByteCount(c.format, c.width, c.height), c.expected);
    }
}

TEST(PixelFormatGLTest, OnlyFormatsWithAGLEntryCanBeUploaded) {
    struct Case {
        PixelFormat format;
        bool hasGLUpload;
        bool isCompressed;
        GLint internalFormat;
    };
    // Rows without an upload expect GL_RGBA because they return the untouched defaults of
    // PixelFormatGL. The internal format alone thus can't tell BGRA8888 from RGBA8888; hasGLUpload
    // does. PVRTC4, ETC and ATC_RGB also expect isCompressed to be false, so that flag is
    // meaningful only for formats that can be uploaded.
    const Case cases[] = {
        {PixelFormat::None, false, false, GL_RGBA},
        {PixelFormat::Auto, false, false, GL_RGBA},
        {PixelFormat::BGRA8888, false, false, GL_RGBA},
        {PixelFormat::RGBA8888, true, false, GL_RGBA},
        {PixelFormat::RGB888, true, false, GL_RGB},
        {PixelFormat::A8, true, false, GL_ALPHA},
        {PixelFormat::AI88, true, false, GL_LUMINANCE_ALPHA},
        {PixelFormat::PVRTC4, false, false, GL_RGBA},
        {PixelFormat::ETC, false, false, GL_RGBA},
        {PixelFormat::S3TC_DXT1, true, true, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT},
        {PixelFormat::ATC_RGB, false, false, GL_RGBA},
        {PixelFormat::D24S8, true, false, GL_DEPTH24_STENCIL8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        const gl::PixelFormatGL info = gl::pixelFormatGL(c.format);
        EXPECT_EQ(info.hasGLUpload, c.hasGLUpload);
        EXPECT_EQ(info.isCompressed, c.isCompressed);
        EXPECT_EQ(info.internalFormat, c.internalFormat);
    }
    // RGB565 and RGB888 share format and internal format, so the type is what has to be checked.
    // The casts are needed because the GL macros are plain int literals while the field is
    // unsigned, and a mixed comparison draws a sign warning.
    EXPECT_EQ(gl::pixelFormatGL(PixelFormat::RGB565).type, static_cast<GLenum>(GL_UNSIGNED_SHORT_5_6_5));
    // Compressed formats carry -1 as a marker in the fields that a compressed upload does not use.
    EXPECT_EQ(gl::pixelFormatGL(PixelFormat::S3TC_DXT5).format, static_cast<GLenum>(-1));
}

TEST(SamplerMappingTest, FiltersAndAddressModesDependOnMipmapsAndPowerOfTwoSizes) {
    EXPECT_EQ(gl::toGLMagFilter(SamplerFilter::Nearest), GL_NEAREST);
    // Magnification has no mipmap filters, so this one reduces to its linear base.
    EXPECT_EQ(gl::toGLMagFilter(SamplerFilter::LinearMipmapLinear), GL_LINEAR);
    EXPECT_EQ(gl::toGLMagFilter(SamplerFilter::DontCare), GL_LINEAR);

    struct MinCase {
        SamplerFilter filter;
        bool hasMipmaps;
        bool isPow2;
        GLint expected;
    };
    // The first two rows take the branch for mipmapped textures that are not a power of two, where
    // only plain Linear survives. The fourth row has the same filter and size as the first but no
    // mipmaps, and keeps its filter, which shows that the branch needs both conditions. The rest
    // go through the ordinary table, with DontCare ending at GL_NEAREST.
    const MinCase minCases[] = {
        {SamplerFilter::LinearMipmapLinear, true, false, GL_NEAREST},
        {SamplerFilter::Linear, true, false, GL_LINEAR},
        {SamplerFilter::LinearMipmapLinear, true, true, GL_LINEAR_MIPMAP_LINEAR},
        {SamplerFilter::LinearMipmapLinear, false, false, GL_LINEAR_MIPMAP_LINEAR},
        {SamplerFilter::NearestMipmapNearest, false, true, GL_NEAREST_MIPMAP_NEAREST},
        {SamplerFilter::NearestMipmapLinear, false, true, GL_NEAREST_MIPMAP_LINEAR},
        {SamplerFilter::LinearMipmapNearest, false, true, GL_LINEAR_MIPMAP_NEAREST},
        {SamplerFilter::DontCare, false, true, GL_NEAREST},
    };
    for (const MinCase& c : minCases) {
        SCOPED_TRACE(static_cast<int>(c.filter));
        EXPECT_EQ(gl::toGLMinFilter(c.filter, c.hasMipmaps, c.isPow2), c.expected);
    }

    // The same Repeat mode is checked with both size flags, so the pair isolates the clamp forced
    // on sizes that are not a power of two.
    EXPECT_EQ(gl::toGLAddressMode(SamplerAddressMode::Repeat, false), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(gl::toGLAddressMode(SamplerAddressMode::Repeat, true), GL_REPEAT);
    EXPECT_EQ(gl::toGLAddressMode(SamplerAddressMode::MirrorRepeat, true), GL_MIRRORED_REPEAT);
    EXPECT_EQ(gl::toGLAddressMode(SamplerAddressMode::ClampToEdge, false), GL_CLAMP_TO_EDGE);
    // With a power-of-two size DontCare behaves like Repeat; with another size it would be clamped
    // like the other modes.
    EXPECT_EQ(gl::toGLAddressMode(SamplerAddressMode::DontCare, true), GL_REPEAT);

    // Pins the edge case of the bit test: 0 passes, so a texture of size 0 is not treated as an
    // odd size.
    EXPECT_TRUE(gl::isPowerOfTwo(0));
    EXPECT_TRUE(gl::isPowerOfTwo(64));
    EXPECT_FALSE(gl::isPowerOfTwo(100));
}

TEST(UnpackAlignmentTest, RowBytesPickTheLargestAlignment) {
    struct Case {
        const char* name;
        uint64_t width;
        unsigned bits;
        GLint minFilter;
        GLint expected;
    };
    // Each expectation follows from width * bits / 8: three RGB565 pixels take 6 bytes, which 8
    // and 4 do not divide but 2 does. The last row repeats the 8-byte rows of the third, and only
    // its mipmap filter lowers the result from 8 to 1.
    const Case cases[] = {
        {"3 x 3 RGBA8888, 12-byte rows", 3, 32, GL_LINEAR, 4},
        {"3 x 3 RGB888, 9-byte rows", 3, 24, GL_LINEAR, 1},
        {"2 x 2 RGBA8888, 8-byte rows", 2, 32, GL_LINEAR, 8},
        {"3-pixel RGB565 rows", 3, 16, GL_LINEAR, 2},
        {"mipmap filter", 2, 32, GL_LINEAR_MIPMAP_NEAREST, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The magnification filter stays GL_LINEAR, so the minification filter alone decides
        // whether the mipmap rule applies.
        EXPECT_EQ(gl::unpackAlignment(c.width, c.bits, c.minFilter, GL_LINEAR), c.expected);
    }
}

TEST(FeatureLookupTest, ExtensionNamesAreMatchedAsSubstrings) {
    // The vertex array entry has a vendor prefix and an extra suffix, so it matches only if the
    // lookup searches for a substring instead of comparing whole names.
    const char* extensions =
        "GL_ARB_multitexture GL_APPLE_vertex_array_object_extended GL_EXT_texture_compression_s3tc";
    EXPECT_TRUE(gl::isFeatureInExtensions(FeatureType::VertexArrayObject, extensions));
    EXPECT_TRUE(gl::isFeatureInExtensions(FeatureType::S3tc, extensions));
    EXPECT_FALSE(gl::isFeatureInExtensions(FeatureType::Pvrtc, extensions));
    // Etc1 and the unlisted value 10 both yield a null name, so the answer is false before the
    // extension string is searched. Pvrtc above has a name that is simply not in the list.
    EXPECT_FALSE(gl::isFeatureInExtensions(FeatureType::Etc1, extensions));
    EXPECT_FALSE(gl::isFeatureInExtensions(static_cast<FeatureType>(10), extensions));
}

TEST(UniformNameTest, ArraysAreStoredWithoutTheirSubscript) {
    struct Case {
        const char* reported;
        const char* name;
        bool isArray;
    };
    // The third row has two subscripts and loses only the last, so the index that selects the
    // struct element is kept. The last row is three characters long, below the minimum for an
    // array name, and comes back unchanged.
    const Case cases[] = {
        {"u_matrixPalette[0]", "u_matrixPalette", true},
        {"u_color", "u_color", false},
        {"u_lights[0].color[0]", "u_lights[0].color", true},
        {"[0]", "[0]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        const gl::UniformName parsed = gl::parseActiveUniformName(c.reported);
        EXPECT_EQ(parsed.name, c.name);
        EXPECT_EQ(parsed.isArray, c.isArray);
    }
}

TEST(TranslationTablesTest, BackendValuesMapToGLEnumerants) {
    EXPECT_EQ(gl::toGLPrimitiveType(PrimitiveType::LineStrip), static_cast<GLenum>(GL_LINE_STRIP));
    // The casts to 9 here, and to 5 and 12 below, are values without a case and check the fallback
    // after each switch. A new enumerator that takes one of these numbers would change what the
    // line tests.
    EXPECT_EQ(gl::toGLPrimitiveType(static_cast<PrimitiveType>(9)), static_cast<GLenum>(GL_TRIANGLES));
    EXPECT_EQ(gl::toGLIndexType(IndexFormat::UnsignedInt), static_cast<GLenum>(GL_UNSIGNED_INT));
    EXPECT_EQ(gl::toGLIndexType(static_cast<IndexFormat>(5)), static_cast<GLenum>(GL_BYTE));
    EXPECT_EQ(gl::toGLFrontFace(Winding::Clockwise), static_cast<GLenum>(GL_CW));
    EXPECT_EQ(gl::toGLCullMode(CullMode::Front), static_cast<GLenum>(GL_FRONT));
    EXPECT_EQ(gl::toGLComparisonFunction(CompareFunction::GreaterEqual), static_cast<GLenum>(GL_GEQUAL));
    EXPECT_EQ(gl::toGLComparisonFunction(static_cast<CompareFunction>(12)), static_cast<GLenum>(GL_ALWAYS));
    EXPECT_EQ(gl::toGLStencilOperation(StencilOperation::DecrementWrap), static_cast<GLenum>(GL_DECR_WRAP));
    EXPECT_EQ(gl::toGLBlendOperation(BlendOperation::ReverseSubtract),
              static_cast<GLenum>(GL_FUNC_REVERSE_SUBTRACT));

    struct FactorCase {
        uint32_t value;
        GLenum expected;
    };
    // Raw numbers are used instead of enumerators, so the test also fixes the numeric values of
    // BlendFactor; reordering the enum would make it fail. The values 10 and 12 to 14 have no case
    // of their own and reach the GL_ONE that closes the function, as One itself does.
    const FactorCase factors[] = {
        {0, GL_ZERO},
        {1, GL_ONE},
        {4, GL_SRC_ALPHA},
        {5, GL_ONE_MINUS_SRC_ALPHA},
        {9, GL_ONE_MINUS_DST_ALPHA},
        {10, GL_ONE},
        {11, GL_SRC_ALPHA_SATURATE},
        {12, GL_ONE},
        {13, GL_ONE},
        {14, GL_ONE},
    };
    for (const FactorCase& c : factors) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(gl::toGLBlendFactor(static_cast<BlendFactor>(c.value)), c.expected);
    }

    // Count and type must agree to describe one attribute: UByte4 is four components of one byte,
    // 4 bytes in all, although Float4 and Int4 share its count.
    EXPECT_EQ(gl::vertexFormatComponentCount(VertexFormat::UByte4), 4);
    EXPECT_EQ(gl::vertexFormatGLType(VertexFormat::UByte4), static_cast<GLenum>(GL_UNSIGNED_BYTE));
    EXPECT_EQ(gl::vertexFormatComponentCount(VertexFormat::Float2), 2);
    // Int3 has no case in vertexFormatGLType, so this goes through its default branch.
    EXPECT_EQ(gl::vertexFormatGLType(VertexFormat::Int3), static_cast<GLenum>(GL_INT));
}

TEST(TranslationTablesTest, UniformElementSizes) {
    struct Case {
        GLenum type;
        unsigned bytes;
    };
    // GL_BOOL expects 4 and not 1, because a boolean uniform is supplied as a 32-bit value.
    // GL_FLOAT_MAT2 and GL_FLOAT_VEC4 are both 16 as each holds four floats. The samplers expect
    // 0, the answer for types that have no element size here.
    const Case cases[] = {
        {GL_UNSIGNED_BYTE, 1}, {GL_SHORT, 2},       {GL_BOOL, 4},        {GL_FLOAT, 4},
        {GL_INT_VEC2, 8},      {GL_BOOL_VEC3, 12},  {GL_FLOAT_MAT2, 16}, {GL_FLOAT_VEC4, 16},
        {GL_FLOAT_MAT3, 36},   {GL_FLOAT_MAT4, 64}, {GL_SAMPLER_2D, 0},  {GL_SAMPLER_CUBE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(gl::uniformElementSize(c.type), c.bytes);
    }
}

TEST(RowFlipTest, RowsAreCopiedInReverseOrder) {
    const std::vector<unsigned char> source{1, 2, 3, 4, 5, 6};
    std::vector<unsigned char> target(6, 0);
    // The arguments are a row size of 2 bytes and a height of 3, so the rows {1, 2}, {3, 4}, {5,
    // 6} come out last first. The byte order inside a row must not change; reversing the whole
    // buffer would give {6, 5, 4, 3, 2, 1} and fail.
    gl::copyRowsFlipped(source.data(), target.data(), 2, 3);
    EXPECT_EQ(target, (std::vector<unsigned char>{5, 6, 3, 4, 1, 2}));
}

TEST(ShaderHashTest, Fnv1aUsesThePublishedParameters) {
    EXPECT_EQ(fnv1aHash(""), 0x811c9dc5u);
    // This value depends on the order of operations: FNV-1a applies the XOR with the byte before
    // the multiplication, and the older FNV-1 order gives a different hash for the same input.
    EXPECT_EQ(fnv1aHash("a"), 0xe40c292cu);
    // These two words are a known 32-bit collision. Equal hashes therefore do not prove equal
    // strings, and code that looks something up by this hash has to allow for that.
    EXPECT_EQ(fnv1aHash("costarring"), fnv1aHash("liquid"));
}

TEST(DepthStencilStateTest, FacesAreEqualOnlyWhenAllSixFieldsAgree) {
    DepthStencilDescriptor descriptor;
    // A default descriptor describes both faces alike. The state is created with new and given up
    // through release(), so each new in this test needs its own release().
    auto* equal = new DepthStencilStateGL(descriptor);
    EXPECT_TRUE(equal->isBackFrontStencilEqual());
    equal->release();

    // Only the front face changes, and only in its write mask, so a comparison that left out this
    // field would still call the faces equal. The first state has been released by now, so editing
    // the shared descriptor can't affect its check.
    descriptor.frontFaceStencil.writeMask = 0xff;
    auto* different = new DepthStencilStateGL(descriptor);
    EXPECT_FALSE(different->isBackFrontStencilEqual());
    different->release();
}

}  // namespace
}  // namespace engine::backend
