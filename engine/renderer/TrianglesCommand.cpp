/*
 * Holds the material and vertex side of batching. The first init overload resolves the backend
 * texture and calls the second, which stores the matrix and goes through prepare in the header.
 * From there applyMaterial runs when an input of the material changed or was marked stale, and
 * leaves the id by which the renderer compares neighbouring commands.
 */
#include "engine/renderer/TrianglesCommand.h"

#include <xxhash.h>

#include <array>
#include <cstddef>

#include "engine/renderer/Texture2D.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/Texture.h"

namespace engine {

namespace {

// The byte order is the same on every host: 0x01020304 is stored as 04 03 02 01.
void putLittleEndian32(unsigned char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// Both halves of the address take part, so two live textures differ unless their addresses
// agree in every bit of the folded value.
std::uint32_t textureIdentity(const backend::TextureBackend* texture) {
    const auto address = reinterpret_cast<std::uintptr_t>(texture);
    // For example 0x0000007F12345678 folds to 0x12345678 ^ 0x7F = 0x12345607.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(address) ^
                                      (static_cast<std::uint64_t>(address) >> 32));
}

}  // namespace

std::uint32_t computeMaterialId(const backend::TextureBackend* texture, backend::ProgramType programType,
                                const BlendFunc& blend) {
    // Four 4-byte fields fill the key exactly, so no padding byte can reach the hash.
    std::array<unsigned char, 16> key{};
    putLittleEndian32(key.data(), textureIdentity(texture));
    putLittleEndian32(key.data() + 4, static_cast<std::uint32_t>(programType));
    putLittleEndian32(key.data() + 8, static_cast<std::uint32_t>(blend.source));
    putLittleEndian32(key.data() + 12, static_cast<std::uint32_t>(blend.destination));
    return XXH32(key.data(), key.size(), 0);
}

void copyTransformedVertices(const PosColorTexVertex* source, std::uint32_t count, const Matrix4& transform,
                             PosColorTexVertex* target) {
    const float* m = transform.m;
    for (std::uint32_t v = 0; v < count; ++v) {
        // The new position is complete before it is assigned, so source and target may be the same
        // array.
        const Vector3D& p = source[v].position;
        target[v].position = Vector3D(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                                      m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                                      m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
        target[v].color = source[v].color;
        target[v].texCoord = source[v].texCoord;
    }
}

void TrianglesCommand::init(float globalOrder, const Texture2D* texture, const BlendFunc& blend,
                            const TriangleList& triangles, const Matrix4& modelView, unsigned flags) {
    init(globalOrder, texture != nullptr ? texture->backendTexture() : nullptr, blend, triangles, modelView,
         flags);
    _hasAlphaTexture = texture != nullptr && texture->hasAlphaTexture();
}

void TrianglesCommand::init(float globalOrder, backend::TextureBackend* texture, const BlendFunc& blend,
                            const TriangleList& triangles, const Matrix4& modelView, unsigned flags) {
    // Undoes what an earlier initTransformed left: the flag and the identity matrix.
    _verticesTransformed = false;
    _modelView = modelView;
    prepare(globalOrder, texture, blend, triangles, modelView, flags);
}

void TrianglesCommand::applyMaterial(backend::ProgramType programType, backend::TextureBackend* texture,
                                     const BlendFunc& blend) {
    _materialStale = false;
    _programType = programType;
    _texture = texture;
    _blendFunc = blend;
    // Comes before the id is computed: a custom program needs no hash, as TriangleBatches ignores
    // the id of a command that skips batching.
    if (programType == backend::ProgramType::Custom) {
        _skipBatching = true;
    }
    enableBlend(blend);
    if (!_skipBatching) {
        _materialId = computeMaterialId(texture, programType, blend);
    }
}

}  // namespace engine
