// Enumerations and plain descriptors shared by every part of the GPU backend.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

namespace engine::backend {

// BufferGL picks its binding target from this: GL_ARRAY_BUFFER for Vertex, GL_ELEMENT_ARRAY_BUFFER
// otherwise.
enum class BufferType : uint32_t { Vertex = 0, Index = 1 };

// Passed to GL as a hint about how often the data changes; it does not restrict updates.
enum class BufferUsage : uint32_t { Static = 0, Dynamic = 1 };

enum class PrimitiveType : uint32_t { Point = 0, Line = 1, LineStrip = 2, Triangle = 3, TriangleStrip = 4 };

// 16-bit indices reach vertex 65535 at most; larger meshes need UnsignedInt.
enum class IndexFormat : uint32_t { UnsignedShort = 0, UnsignedInt = 1 };

// Names the faces that are dropped; None switches culling off.
enum class CullMode : uint32_t { None = 0, Back = 1, Front = 2 };

enum class Winding : uint32_t { Clockwise = 0, CounterClockwise = 1 };

// The incoming value is on the left: Less passes when it is smaller than the stored one.
enum class CompareFunction : uint32_t {
    Never = 0,
    Less = 1,
    LessEqual = 2,
    Greater = 3,
    GreaterEqual = 4,
    Equal = 5,
    NotEqual = 6,
    Always = 7,
};

enum class StencilOperation : uint32_t {
    Keep = 0,
    Zero = 1,
    Replace = 2,
    Invert = 3,
    IncrementWrap = 4,
    DecrementWrap = 5,
};

// Subtract takes destination from source, ReverseSubtract source from destination, both after the
// factors are applied.
enum class BlendOperation : uint32_t { Add = 0, Subtract = 1, ReverseSubtract = 2 };

// Values 10, 12 and 13 are reserved for constant-colour factors that this engine never uses.
enum class BlendFactor : uint32_t {
    Zero = 0,
    One = 1,
    SrcColor = 2,
    OneMinusSrcColor = 3,
    SrcAlpha = 4,
    OneMinusSrcAlpha = 5,
    DstColor = 6,
    OneMinusDstColor = 7,
    DstAlpha = 8,
    OneMinusDstAlpha = 9,
    SrcAlphaSaturate = 11,
};

// Bits of BlendDescriptor::writeMask.
namespace ColorWriteMask {
inline constexpr uint32_t None = 0;
inline constexpr uint32_t Red = 1;
inline constexpr uint32_t Green = 2;
inline constexpr uint32_t Blue = 4;
inline constexpr uint32_t Alpha = 8;
// The four channel bits together: 1 + 2 + 4 + 8.
inline constexpr uint32_t All = 15;
}  // namespace ColorWriteMask

enum class ShaderStage : uint32_t { Vertex = 0, Fragment = 1, VertexAndFragment = 2 };

enum class FeatureType : uint32_t {
    Etc1 = 0,
    S3tc = 1,
    AmdCompressedAtc = 2,
    Pvrtc = 3,
    ImgFormatBgra8888 = 4,
    DiscardFramebuffer = 5,
    PackedDepthStencil = 6,
    VertexArrayObject = 7,
    MapBuffer = 8,
    Depth24 = 9,
};

// Values 8 and 9 are not used.
enum class VertexFormat : uint32_t {
    Float4 = 0,
    Float3 = 1,
    Float2 = 2,
    Float = 3,
    Int4 = 4,
    Int3 = 5,
    Int2 = 6,
    Int = 7,
    // Four bytes per vertex; with normalize set, 255 reaches the shader as 1.0.
    UByte4 = 10,
};

// In the mipmap names the first word is the filter inside a level and the last word the one
// between levels. GL accepts only Nearest and Linear for magnification.
enum class SamplerFilter : uint32_t {
    Nearest = 0,
    NearestMipmapNearest = 1,
    NearestMipmapLinear = 2,
    Linear = 3,
    LinearMipmapLinear = 4,
    LinearMipmapNearest = 5,
    DontCare = 6,
};

enum class SamplerAddressMode : uint32_t { Repeat = 0, MirrorRepeat = 1, ClampToEdge = 2, DontCare = 3 };

enum class TextureType : uint32_t { Texture2D = 0, TextureCube = 1 };

enum class TextureUsage : uint32_t { Read = 0, Write = 1, RenderTarget = 2 };

// The default factors give source x 1 + destination x 0, so the source replaces the destination
// even if blending is enabled.
struct BlendDescriptor {
    uint32_t writeMask = ColorWriteMask::All;
    bool blendEnabled = false;
    BlendOperation rgbBlendOperation = BlendOperation::Add;
    BlendOperation alphaBlendOperation = BlendOperation::Add;
    BlendFactor sourceRGBBlendFactor = BlendFactor::One;
    BlendFactor destinationRGBBlendFactor = BlendFactor::Zero;
    BlendFactor sourceAlphaBlendFactor = BlendFactor::One;
    BlendFactor destinationAlphaBlendFactor = BlendFactor::Zero;
};

// Both masks start at 0: no stencil bit can be written, and a comparison sees 0 on both sides, so
// Equal passes and Less fails whatever the reference value.
struct StencilDescriptor {
    StencilOperation stencilFailureOperation = StencilOperation::Keep;
    StencilOperation depthFailureOperation = StencilOperation::Keep;
    StencilOperation depthStencilPassOperation = StencilOperation::Keep;
    CompareFunction stencilCompareFunction = CompareFunction::Always;
    unsigned readMask = 0;
    unsigned writeMask = 0;

    bool operator==(const StencilDescriptor&) const = default;
};

struct DepthStencilDescriptor {
    CompareFunction depthCompareFunction = CompareFunction::Less;
    // GL writes depth only while the depth test is enabled, so this flag has no effect without the
    // next one.
    bool depthWriteEnabled = false;
    bool depthTestEnabled = false;
    bool stencilTestEnabled = false;
    StencilDescriptor backFaceStencil;
    StencilDescriptor frontFaceStencil;
};

struct SamplerDescriptor {
    SamplerFilter magFilter = SamplerFilter::Linear;
    SamplerFilter minFilter = SamplerFilter::Linear;
    SamplerAddressMode sAddressMode = SamplerAddressMode::ClampToEdge;
    SamplerAddressMode tAddressMode = SamplerAddressMode::ClampToEdge;
};

// Where a uniform lives: location[0] is the GL uniform location, location[1] the byte offset
// of its value in the program state's uniform buffer.
struct UniformLocation {
    // {3, 64} means GL location 3 with its value at byte 64; -1 marks a uniform that was not
    // found.
    std::array<int, 2> location{-1, -1};
    ShaderStage shaderStage = ShaderStage::Vertex;

    bool operator==(const UniformLocation&) const = default;
    // Needed for the key of ProgramState's callback map. It compares the same members as
    // operator==, so two keys are equivalent exactly when they are equal.
    bool operator<(const UniformLocation& other) const {
        return std::tie(location, shaderStage) < std::tie(other.location, other.shaderStage);
    }
};

// The value takes size x count bytes from bufferOffset: eight vec4 elements of 16 bytes take 128.
// An entry of size 0 is skipped when uniforms are uploaded.
struct UniformInfo {
    int count = 0;
    int location = -1;
    unsigned type = 0;
    bool isArray = false;
    unsigned size = 0;
    unsigned bufferOffset = 0;
};

struct AttributeBindInfo {
    std::string name;
    int location = -1;
    int size = 0;
    unsigned type = 0;
};

}  // namespace engine::backend
