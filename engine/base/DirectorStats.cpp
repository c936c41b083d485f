// The director's frame statistics overlay: frame rate, draw calls and vertices drawn in the
// lower-left corner after the scene.
#include <cstdio>
#include <string>

#include "engine/2d/LabelAtlas.h"
#include "engine/base/Director.h"
#include "engine/base/StatsGlyphImage.h"
#include "engine/image/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {
namespace {

constexpr const char* kStatsTextureKey = "/engine_fps_images";
constexpr int kGlyphWidth = 12;
constexpr int kGlyphHeight = 32;
constexpr char kFirstGlyph = '.';
// Divided by the content scale and cut to a whole number before use: at scale 2 the rows stand 11
// apart, at scale 3 they stand 7 apart.
constexpr float kLineSpacing = 22.0f;
constexpr float kRateUpdateSeconds = 0.5f;

// On success the caller owns one reference, which releaseStatsLabels gives back later. When the
// glyphs cannot be set up the result is null and nothing is retained.
LabelAtlas* createStatsLabel(const std::string& text, Texture2D* glyphs, float scale) {
    LabelAtlas* label = LabelAtlas::create();
    label->setIgnoreContentScaleFactor(true);
    if (!label->initWithString(text, glyphs, kGlyphWidth, kGlyphHeight, kFirstGlyph)) {
        return nullptr;
    }
    label->setScale(scale);
    label->retain();
    return label;
}

}  // namespace

void Director::setDisplayStats(bool display) {
    if (display != _displayStats) {
        _displayStats = display;
        // Switched off, the overlay must leave the picture: one more frame draws it without.
        requestFrame();
    }
}

// Nulls each pointer after its release, so it can run on a partly built set, or twice in a row,
// without releasing a label twice.
void Director::releaseStatsLabels() {
    for (LabelAtlas** label : {&_fpsLabel, &_batchesLabel, &_verticesLabel}) {
        if (*label != nullptr) {
            (*label)->release();
            *label = nullptr;
        }
    }
}

void Director::createStatsLabels() {
    std::string rate = "00.0";
    std::string batches = "000";
    std::string vertices = "00000";
    // A rebuild carries over the texts on show. drawStats rewrites the two counters only when
    // their values change, so labels reset to zeros could stay wrong while the counts stand still.
    if (_fpsLabel != nullptr && _batchesLabel != nullptr && _verticesLabel != nullptr) {
        rate = _fpsLabel->string();
        batches = _batchesLabel->string();
        vertices = _verticesLabel->string();
    }
    releaseStatsLabels();
    if (_textureCache == nullptr) {
        return;
    }
    _textureCache->removeTextureForKey(kStatsTextureKey);
    if (FileUtils* files = FileUtils::instance()) {
        files->clearPathCaches();
    }
    // The default format is shared by all users of Texture2D, so the old value is put back before
    // the early return for a missing label.
    const backend::PixelFormat savedFormat = Texture2D::defaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(backend::PixelFormat::RGBA4444);
    auto* image = new Image();
    Texture2D* glyphs = nullptr;
    if (image->initWithImageData(kStatsGlyphImage, static_cast<std::ptrdiff_t>(kStatsGlyphImageSize))) {
        glyphs = _textureCache->addImage(image, kStatsTextureKey);
    } else {
        writeLog(
            "Director::createStatsLabels: the embedded glyph image does not decode; no statistics shown");
    }
    // Gives back the reference from new, whether or not decoding worked.
    image->release();
    if (glyphs != nullptr) {
        const float scale = 1.0f / _contentScale;
        _fpsLabel = createStatsLabel(rate, glyphs, scale);
        _batchesLabel = createStatsLabel(batches, glyphs, scale);
        _verticesLabel = createStatsLabel(vertices, glyphs, scale);
    }
    Texture2D::setDefaultAlphaPixelFormat(savedFormat);
    // The overlay is all or nothing: one failed label releases the others, and drawStats skips
    // drawing when it finds null pointers.
    if (_fpsLabel == nullptr || _batchesLabel == nullptr || _verticesLabel == nullptr) {
        releaseStatsLabels();
        return;
    }
    const auto spacing = static_cast<float>(static_cast<int>(kLineSpacing / _contentScale));
    const Vector2D origin = visibleOrigin();
    _verticesLabel->setPosition(origin.x, origin.y + 2.0f * spacing);
    _batchesLabel->setPosition(origin.x, origin.y + spacing);
    _fpsLabel->setPosition(origin.x, origin.y);
}

void Director::drawStats() {
    Renderer* renderer = _graphics->renderer();
    // Without a renderer (a director double) there is nothing to draw the labels with.
    if (renderer == nullptr) {
        return;
    }
    if (_statsLabelsDirty) {
        createStatsLabels();
        // Cleared even when creation fails, so a failure is not retried on each frame but only
        // once the flag is set again.
        _statsLabelsDirty = false;
    }
    // Frames and time are counted while the overlay is hidden too, so the average can cover frames
    // from before it was shown.
    ++_framesSinceUpdate;
    _accumulatedTime += _deltaTime;
    if (!_displayStats || _fpsLabel == nullptr || _batchesLabel == nullptr || _verticesLabel == nullptr) {
        return;
    }
    char text[31];
    // At 0.04 seconds a frame the sum first passes 0.5 after 13 frames, at 0.52 seconds, and the
    // rate shown is 13 / 0.52 = 25.0.
    if (_accumulatedTime > kRateUpdateSeconds) {
        std::snprintf(text, sizeof text, "%.1f / %.3f",
                      static_cast<double>(static_cast<float>(_framesSinceUpdate) / _accumulatedTime),
                      static_cast<double>(_secondsPerFrame));
        _fpsLabel->setString(text);
        _accumulatedTime = 0.0f;
        _framesSinceUpdate = 0;
    }
    const unsigned long batches = renderer->drawnBatches();
    if (batches != _shownBatches) {
        std::snprintf(text, sizeof text, "GL calls:%6lu", batches);
        _batchesLabel->setString(text);
        _shownBatches = batches;
    }
    const unsigned long vertices = renderer->drawnVertices();
    if (vertices != _shownVertices) {
        std::snprintf(text, sizeof text, "GL verts:%6lu", vertices);
        _verticesLabel->setString(text);
        _shownVertices = vertices;
    }
    _verticesLabel->visit(renderer, Matrix4::IDENTITY, 0);
    _batchesLabel->visit(renderer, Matrix4::IDENTITY, 0);
    _fpsLabel->visit(renderer, Matrix4::IDENTITY, 0);
}

void Director::updateSecondsPerFrame() {
    // A moving average in which the newest frame weighs one tenth. With 0.016 before and a spike
    // of 0.116, the result is 0.0116 + 0.0144 = 0.026.
    _secondsPerFrame = _deltaTime * 0.1f + _previousSecondsPerFrame * 0.9f;
    _previousSecondsPerFrame = _secondsPerFrame;
}

}  // namespace engine
