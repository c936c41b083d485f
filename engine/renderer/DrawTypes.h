// Value types shared by everything that hands geometry to the renderer: the batch vertex
// format, a borrowed triangle list and a blend function.
#pragma once

#include <cstdint>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/renderer/backend/Types.h"

namespace engine {

// The vertex format of every triangles command and of the renderer's batch buffer: 24 bytes,
// position at offset 0, colour at 12, texture coordinates at 16.
struct PosColorTexVertex {
    Vector3D position;
    ColorRGBA8 color;
    Vector2D texCoord;
};
static_assert(sizeof(PosColorTexVertex) == 24, "the batch buffer and the vertex layouts assume 24 bytes");

// Geometry owned by the submitting node; indices count from the list's own first vertex.
struct TriangleList {
    PosColorTexVertex* vertices = nullptr;
    std::uint16_t* indices = nullptr;
    std::uint32_t vertexCount = 0;
    std::uint32_t indexCount = 0;
};

struct BlendFunc {
    backend::BlendFactor source = backend::BlendFactor::One;
    backend::BlendFactor destination = backend::BlendFactor::Zero;

    bool operator==(const BlendFunc&) const = default;

    static const BlendFunc Disable;
    static const BlendFunc AlphaPremultiplied;
    static const BlendFunc AlphaNonPremultiplied;
    static const BlendFunc Additive;
};

inline constexpr BlendFunc BlendFunc::Disable{backend::BlendFactor::One, backend::BlendFactor::Zero};
inline constexpr BlendFunc BlendFunc::AlphaPremultiplied{backend::BlendFactor::One,
                                                         backend::BlendFactor::OneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::AlphaNonPremultiplied{backend::BlendFactor::SrcAlpha,
                                                            backend::BlendFactor::OneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::Additive{backend::BlendFactor::SrcAlpha, backend::BlendFactor::One};

}  // namespace engine
