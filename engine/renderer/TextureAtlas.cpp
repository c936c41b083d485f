/*
 * Manages an atlas's quad storage, its index list and its reference to the texture. Capacity sets
 * the length of both arrays, so init and resizeCapacity change them together, while _totalQuads
 * counts the leading quads in use and never exceeds capacity. Capacity starts at 0, so init or
 * resizeCapacity must raise it before setQuad can store anything.
 */
#include "engine/renderer/TextureAtlas.h"

#include <algorithm>
#include <cstddef>

#include "engine/platform/Log.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

TextureAtlas* TextureAtlas::create(Texture2D* texture, int capacity) {
    auto* atlas = new TextureAtlas();
    if (!atlas->init(texture, capacity)) {
        atlas->release();
        return nullptr;
    }
    atlas->autorelease();
    return atlas;
}

TextureAtlas::~TextureAtlas() {
    if (_texture != nullptr) {
        _texture->release();
    }
}

bool TextureAtlas::init(Texture2D* texture, int capacity) {
    if (capacity < 0 || capacity > kMaxCapacity) {
        writeLog("TextureAtlas::init: a capacity of %d quads is outside 0 to %d", capacity, kMaxCapacity);
        return false;
    }
    setTexture(texture);
    _quads.assign(static_cast<std::size_t>(capacity), TextureQuad{});
    _indices = indexPattern(capacity);
    _capacity = capacity;
    _totalQuads = 0;
    _dirty = true;
    return true;
}

bool TextureAtlas::resizeCapacity(int capacity) {
    if (capacity == _capacity) {
        return true;
    }
    if (capacity < 0 || capacity > kMaxCapacity) {
        writeLog(
            "TextureAtlas::resizeCapacity: a capacity of %d quads is outside 0 to %d; the atlas keeps %d",
            capacity, kMaxCapacity, _capacity);
        return false;
    }
    _quads.resize(static_cast<std::size_t>(capacity), TextureQuad{});
    _indices = indexPattern(capacity);
    _capacity = capacity;
    _totalQuads = std::min(_totalQuads, capacity);
    _dirty = true;
    return true;
}

void TextureAtlas::setQuad(const TextureQuad& quad, int index) {
    if (index < 0 || index >= _capacity) {
        writeLog("TextureAtlas::setQuad: quad %d is outside the capacity of %d", index, _capacity);
        return;
    }
    // Writing past the last quad in use also takes in the gap: with 2 in use, index 5 makes the
    // count 6, and quads 2 to 4 count with whatever they hold.
    _totalQuads = std::max(_totalQuads, index + 1);
    _quads[static_cast<std::size_t>(index)] = quad;
    _dirty = true;
}

void TextureAtlas::addEmptyQuads(int count) {
    if (count <= 0) {
        return;
    }
    // Comparing with the room left avoids overflowing _totalQuads + count. With 8 of 10 in use, a
    // count of 5 is cut to 2.
    if (count > _capacity - _totalQuads) {
        writeLog("TextureAtlas::addEmptyQuads: %d more quads do not fit; %d of %d are in use", count,
                 _totalQuads, _capacity);
        count = _capacity - _totalQuads;
    }
    _totalQuads += count;
}

void TextureAtlas::setTexture(Texture2D* texture) {
    // Retaining before releasing keeps the texture alive when the same one is set again and the
    // atlas holds its last reference.
    if (texture != nullptr) {
        texture->retain();
    }
    if (_texture != nullptr) {
        _texture->release();
    }
    _texture = texture;
}

std::vector<std::uint16_t> TextureAtlas::indexPattern(int capacity) {
    std::vector<std::uint16_t> indices(static_cast<std::size_t>(capacity) * 6);
    for (int q = 0; q < capacity; ++q) {
        // Quad 2 gets 8, 9, 10 and 11, 10, 9, two triangles sharing an edge. At kMaxCapacity the
        // last quad spans 65532 to 65535, the end of the 16-bit range.
        const auto first = static_cast<std::uint16_t>(4 * q);
        std::uint16_t* entry = indices.data() + std::ptrdiff_t{6} * q;
        entry[0] = first;
        entry[1] = static_cast<std::uint16_t>(first + 1);
        entry[2] = static_cast<std::uint16_t>(first + 2);
        entry[3] = static_cast<std::uint16_t>(first + 3);
        entry[4] = static_cast<std::uint16_t>(first + 2);
        entry[5] = static_cast<std::uint16_t>(first + 1);
    }
    return indices;
}

}  // namespace engine
