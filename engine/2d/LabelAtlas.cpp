/*
 * Draws a string from a texture of equally sized glyph cells, one quad per byte of text. setString
 * makes room in the atlas, stores the text and has updateAtlasValues write positions, texture
 * coordinates and colours for all quads; updateColor later rewrites the colours alone. The atlas
 * must exist first, so initWithString sets up the texture before the text.
 */
#include "engine/2d/LabelAtlas.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/base/Director.h"
#include "engine/platform/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

namespace engine {

LabelAtlas* LabelAtlas::create() {
    auto* label = new LabelAtlas();
    label->autorelease();
    return label;
}

LabelAtlas* LabelAtlas::create(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                               int startChar) {
    auto* label = new LabelAtlas();
    if (!label->initWithString(text, texture, itemWidth, itemHeight, startChar)) {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool LabelAtlas::initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                                int startChar) {
    if (!initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(text.size()))) {
        return false;
    }
    // Must precede setString, which already uses it to choose the cells.
    _mapStartChar = startChar;
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    TextureAtlas* atlas = textureAtlas();
    if (atlas == nullptr) {
        return;
    }
    // Compared as std::size_t, before the length is narrowed to int.
    if (text.size() > static_cast<std::size_t>(TextureAtlas::kMaxCapacity)) {
        writeLog(
            "LabelAtlas::setString: %zu characters are more than an atlas holds (%d); the label keeps '%s'",
            text.size(), TextureAtlas::kMaxCapacity, _string.c_str());
        return;
    }
    const int length = static_cast<int>(text.size());
    // The quads are written straight into the atlas's array, so it must hold the whole text first.
    // If growing fails, the old text and quads stay in place.
    if (length > atlas->capacity() && !atlas->resizeCapacity(length)) {
        return;
    }
    // Stored before the call below, which reads _string rather than taking the text. For three
    // characters in 12 by 20 cells the content size becomes 36 by 20.
    _string = text;
    updateAtlasValues();
    setContentSize(Size(static_cast<float>(length * itemWidth()), static_cast<float>(itemHeight())));
    setQuadsToDraw(length);
    markDrawingChanged();
}

void LabelAtlas::updateAtlasValues() {
    TextureAtlas* atlas = textureAtlas();
    if (atlas == nullptr || itemsPerRow() == 0) {
        return;
    }
    const Texture2D* glyphs = atlas->texture();
    const auto textureWidth = static_cast<float>(glyphs->pixelsWide());
    const auto textureHeight = static_cast<float>(glyphs->pixelsHigh());
    // Cell sizes are in points but the texture is measured in pixels, so they are scaled for
    // texture coordinates; the quad's own width and height stay in points.
    const float scale = isIgnoreContentScaleFactor() ? 1.0f : director()->contentScale();
    const float cellWidth = static_cast<float>(itemWidth()) * scale;
    const float cellHeight = static_cast<float>(itemHeight()) * scale;
    const ColorRGBA8 colour = vertexColor();
    const auto width = static_cast<float>(itemWidth());
    const auto height = static_cast<float>(itemHeight());
    TextureQuad* quads = atlas->quads();
    for (std::size_t i = 0; i < _string.size(); ++i) {
        // The difference wraps to 0..255. With start character 48, '5' (53) is cell 5, which at 4
        // cells per row is row 1, column 1; '/' (47) lies below the start and becomes cell 255.
        const auto cell = static_cast<std::uint8_t>(static_cast<unsigned char>(_string[i]) - _mapStartChar);
        const int row = cell / itemsPerRow();
        const int column = cell % itemsPerRow();
        const float top = static_cast<float>(row) * cellHeight / textureHeight;
        const float bottom = top + cellHeight / textureHeight;
        const float left = static_cast<float>(column) * cellWidth / textureWidth;
        const float right = left + cellWidth / textureWidth;
        const float x = static_cast<float>(i) * width;
        TextureQuad& quad = quads[i];
        // The corners run top left, bottom left, top right, bottom right. Node y grows upward
        // while rows count down from texture coordinate 0, so the upper corners take the smaller
        // value.
        quad[0] = {Vector3D(x, height, 0.0f), colour, Vector2D(left, top)};
        quad[1] = {Vector3D(x, 0.0f, 0.0f), colour, Vector2D(left, bottom)};
        quad[2] = {Vector3D(x + width, height, 0.0f), colour, Vector2D(right, top)};
        quad[3] = {Vector3D(x + width, 0.0f, 0.0f), colour, Vector2D(right, bottom)};
    }
    if (!_string.empty()) {
        // Writing through the raw pointer bypasses setQuad, so the change has to be flagged by
        // hand.
        atlas->setDirty(true);
        const int length = static_cast<int>(_string.size());
        // The total only grows here; for a shorter text setString lowers the count through
        // setQuadsToDraw.
        if (atlas->totalQuads() < length) {
            atlas->addEmptyQuads(length - atlas->totalQuads());
        }
    }
}

void LabelAtlas::updateColor() {
    TextureAtlas* atlas = textureAtlas();
    if (atlas == nullptr) {
        return;
    }
    const ColorRGBA8 colour = vertexColor();
    TextureQuad* quads = atlas->quads();
    // Bounded by the capacity as well, so the loop stays inside the atlas's array.
    const int count = std::min(static_cast<int>(_string.size()), atlas->capacity());
    for (int i = 0; i < count; ++i) {
        // Works on a copy so that positions and texture coordinates survive, then stores it back
        // through setQuad.
        TextureQuad quad = quads[i];
        for (PosColorTexVertex& vertex : quad) {
            vertex.color = colour;
        }
        atlas->setQuad(quad, i);
    }
}

std::string LabelAtlas::description() const {
    return "<LabelAtlas | Tag = " + std::to_string(tag()) + ", Label = '" + _string + "'>";
}

}  // namespace engine
