/*
 * Points a command's quads at one index array that is shared by the whole process and grows on
 * demand. init checks the count, has reserveSharedIndices enlarge the array if this command has
 * not yet reserved enough, and passes quads and indices on to TrianglesCommand. The index pattern
 * is the same for any quads, so fillSharedIndices depends on the capacity alone.
 */
#include "engine/renderer/QuadCommand.h"

#include <algorithm>
#include <cstddef>

#include "engine/platform/Log.h"

namespace engine {

namespace {
// The first shared array is made large enough for a few hundred quads at once.
constexpr int kInitialSharedIndices = 2048;
}  // namespace

bool QuadCommand::init(float globalOrder, backend::TextureBackend* texture, bool hasAlphaTexture,
                       const BlendFunc& blend, PosColorTexVertex* quads, int quadCount,
                       const Matrix4& modelView, unsigned flags) {
    if (quadCount < 0 || quadCount > kMaxQuads) {
        writeLog("QuadCommand::init: %d quads do not fit in the shared index array of %d quads", quadCount,
                 kMaxQuads);
        _triangles = TriangleList{};
        return false;
    }
    const int needed = quadCount * 6;
    // _indexSize starts at -1, so even a command with 0 quads reserves once.
    if (needed > _indexSize) {
        reserveSharedIndices(needed);
    }
    const TriangleList triangles{quads, sharedIndexArray, static_cast<std::uint32_t>(quadCount) * 4,
                                 static_cast<std::uint32_t>(needed)};
    TrianglesCommand::init(globalOrder, texture, blend, triangles, modelView, flags);
    _hasAlphaTexture = hasAlphaTexture;
    return true;
}

// Grows by a quarter beyond what is asked so that slowly growing commands do not reallocate
// every frame.
void QuadCommand::reserveSharedIndices(int needed) {
    int size = needed;
    if (sharedIndexArrayCapacity == -1 && needed < kInitialSharedIndices) {
        size = kInitialSharedIndices;
    }
    if (size > sharedIndexArrayCapacity) {
        // A first request for 600 indices is raised to 2048 and allocates 2560; a request for
        // 65532 stops at 65536.
        size = std::min(static_cast<int>(static_cast<float>(size) * 1.25f), kMaxSharedIndices);
        if (sharedIndexArray != nullptr) {
            _ownedIndexArrays.emplace_back(sharedIndexArray);
        }
        sharedIndexArray = new std::uint16_t[static_cast<std::size_t>(size)];
        sharedIndexArrayCapacity = size;
    }
    fillSharedIndices();
    _indexSize = size;
}

void QuadCommand::fillSharedIndices() {
    const int quadCount = sharedIndexArrayCapacity / 6;
    for (int q = 0; q < quadCount; ++q) {
        // Quad 2 starts at vertex 8 and gets 8, 9, 10, 11, 10, 9. The last quad, 10921, starts at
        // 43684, which still fits 16 bits.
        const auto first = static_cast<std::uint16_t>(4 * q);
        std::uint16_t* entry = sharedIndexArray + std::ptrdiff_t{6} * q;
        entry[0] = first;
        entry[1] = static_cast<std::uint16_t>(first + 1);
        entry[2] = static_cast<std::uint16_t>(first + 2);
        entry[3] = static_cast<std::uint16_t>(first + 3);
        entry[4] = static_cast<std::uint16_t>(first + 2);
        entry[5] = static_cast<std::uint16_t>(first + 1);
    }
}

}  // namespace engine
