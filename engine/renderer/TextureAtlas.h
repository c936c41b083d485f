// An array of textured quads over one texture, with the index pattern that draws them as
// two triangles each: what an atlas node fills with one quad per glyph cell.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/renderer/DrawTypes.h"

namespace engine {

class Texture2D;

// Four vertices in the order top-left, bottom-left, top-right, bottom-right.
using TextureQuad = std::array<PosColorTexVertex, 4>;
static_assert(sizeof(TextureQuad) == 96, "quads are handed to the renderer as one vertex array");

class TextureAtlas : public Ref {
public:
    // 16-bit indices reach 65536 vertices: four per quad.
    static constexpr int kMaxCapacity = 65536 / 4;

    // Null when init fails.
    static TextureAtlas* create(Texture2D* texture, int capacity);
    TextureAtlas() = default;
    ~TextureAtlas() override;

    // A capacity of 0 is allowed; a negative one or one above kMaxCapacity is refused.
    bool init(Texture2D* texture, int capacity);
    // New quads are zeroed and the quads in use are cut to the new capacity. A capacity that
    // cannot be held is refused and the atlas stays as it was.
    bool resizeCapacity(int capacity);
    // An index outside the capacity is refused with a log line.
    void setQuad(const TextureQuad& quad, int index);
    // Quads in use grow by count, up to the capacity.
    void addEmptyQuads(int count);

    TextureQuad* quads() { return _quads.data(); }
    const TextureQuad* quads() const { return _quads.data(); }
    PosColorTexVertex* vertices() { return _quads.empty() ? nullptr : _quads.front().data(); }
    const std::uint16_t* indices() const { return _indices.data(); }
    int totalQuads() const { return _totalQuads; }
    int capacity() const { return _capacity; }
    bool isDirty() const { return _dirty; }
    void setDirty(bool dirty) { _dirty = dirty; }

    Texture2D* texture() const { return _texture; }
    void setTexture(Texture2D* texture);

private:
    static std::vector<std::uint16_t> indexPattern(int capacity);

    Texture2D* _texture = nullptr;
    std::vector<TextureQuad> _quads;
    std::vector<std::uint16_t> _indices;
    int _capacity = 0;
    int _totalQuads = 0;
    bool _dirty = false;
};

}  // namespace engine
