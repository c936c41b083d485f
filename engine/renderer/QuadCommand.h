// A triangles command over an array of quads (four vertices each), drawn with an index array
// shared by every quad command of the process.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/renderer/TrianglesCommand.h"

namespace engine {

class QuadCommand : public TrianglesCommand {
public:
    // 16-bit indices cap the shared array at 65536 entries, 6 per quad.
    static constexpr int kMaxSharedIndices = 65536;
    static constexpr int kMaxQuads = kMaxSharedIndices / 6;

    // quads holds quadCount groups of four vertices, drawn as the triangles (0, 1, 2) and
    // (3, 2, 1) of each group. hasAlphaTexture tells whether the texture comes with a separate
    // alpha texture.
    // A count above kMaxQuads, or a negative one, does not fit the shared index array: the
    // command is left empty, a line is logged and false is returned.
    bool init(float globalOrder, backend::TextureBackend* texture, bool hasAlphaTexture,
              const BlendFunc& blend, PosColorTexVertex* quads, int quadCount, const Matrix4& modelView,
              unsigned flags);

    int indexSize() const { return _indexSize; }

    static const std::uint16_t* sharedIndices() { return sharedIndexArray; }
    static int sharedIndexCapacity() { return sharedIndexArrayCapacity; }

private:
    void reserveSharedIndices(int needed);
    static void fillSharedIndices();

    int _indexSize = -1;
    // Shared arrays this command replaced; other commands initialised earlier in the frame may
    // still point at them, so they live as long as this command.
    std::vector<std::unique_ptr<std::uint16_t[]>> _ownedIndexArrays;

    static inline std::uint16_t* sharedIndexArray = nullptr;
    static inline int sharedIndexArrayCapacity = -1;
};

}  // namespace engine
