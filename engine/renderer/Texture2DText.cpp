// Texture2D's text upload: the system-font rasterizer's pixels as one RGBA8888 level.
#include "engine/platform/SystemFontRasterizer.h"
#include "engine/renderer/ConfigurationGpu.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

bool Texture2D::initWithText(const std::string& text, const SystemFontDefinition& def) {
    if (text.empty()) return false;
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    // The size and alpha state come back from the rasterizer with the pixels, and the upload takes
    // both from there, not from def.
    const Data pixels = rasterizeTextForTexture(text, def, contentScaleFactor(), engine::maxTextureSize(),
                                                width, height, premultiplied);
    if (pixels.isNull()) return false;
    // The upload converts RGBA8888 to the default alpha pixel format when that pair converts. The
    // content size is the bitmap's full size in pixels, not points.
    return initWithData(pixels.bytes(), pixels.size(), backend::PixelFormat::RGBA8888,
                        defaultAlphaPixelFormat(), width, height,
                        Size(static_cast<float>(width), static_cast<float>(height)), premultiplied);
}

}  // namespace engine
