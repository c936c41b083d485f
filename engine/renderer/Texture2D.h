// The engine-level texture: owns one 2D backend texture and remembers its pixel size, pixel
// format and whether its colours are premultiplied by alpha. It fills itself from raw pixel
// data, from mipmap levels or from a decoded image, converting pixels on upload when asked.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/base/Ref.h"
#include "engine/math/Geometry.h"
#include "engine/renderer/backend/PixelFormat.h"
#include "engine/renderer/backend/Types.h"

namespace engine {

namespace backend {
class Texture2DBackend;
}

class Image;
struct SystemFontDefinition;

// One mipmap level handed to initWithMipmaps.
struct TextureLevel {
    const unsigned char* data = nullptr;
    std::size_t length = 0;
};

class Texture2D : public Ref {
public:
    Texture2D();
    ~Texture2D() override;

    // One level stored in format as it is.
    bool initWithData(const void* data, std::size_t dataLength, backend::PixelFormat format, int pixelsWide,
                      int pixelsHigh, const Size& contentSize, bool premultiplied);
    // One level converted to renderFormat when that pair converts.
    bool initWithData(const void* data, std::size_t dataLength, backend::PixelFormat format,
                      backend::PixelFormat renderFormat, int pixelsWide, int pixelsHigh,
                      const Size& contentSize, bool premultiplied);
    // Level i is pixelsWide >> i by pixelsHigh >> i (at least 1 x 1). A level whose bytes do not
    // hold its pixels is refused with a log line before anything is uploaded.
    bool initWithMipmaps(const TextureLevel* levels, int levelCount, backend::PixelFormat format,
                         backend::PixelFormat renderFormat, int pixelsWide, int pixelsHigh,
                         bool premultiplied);
    // The text rasterized by the system-font rasterizer at the content scale, in the default
    // alpha pixel format; false for empty text and whenever the rasterizer gives no pixels.
    bool initWithText(const std::string& text, const SystemFontDefinition& def);
    // Uses the default alpha pixel format as the render format.
    bool initWithImage(const Image* image);
    // Reports whether the upload worked; an image larger than the device's maximum texture
    // size fails and leaves the texture as it was.
    bool initWithImage(const Image* image, backend::PixelFormat renderFormat);

    // Sub-image upload of width x height pixels at (x, y) of level 0; the rectangle must lie
    // inside the texture.
    bool updateWithData(const void* data, int x, int y, int width, int height);

    void setAliasTexParameters();
    void setAntiAliasTexParameters();

    backend::PixelFormat pixelFormat() const { return _pixelFormat; }
    int pixelsWide() const { return _pixelsWide; }
    int pixelsHigh() const { return _pixelsHigh; }
    const Size& contentSizeInPixels() const { return _contentSizeInPixels; }
    // In points: the size in pixels divided by the content scale factor.
    Size contentSize() const;
    backend::Texture2DBackend* backendTexture() const { return _backendTexture; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }
    float maxS() const { return _maxS; }
    float maxT() const { return _maxT; }
    const std::string& filePath() const { return _filePath; }
    Texture2D* alphaTexture() const { return _alphaTexture; }
    // Ignores null.
    void setAlphaTexture(Texture2D* alphaTexture);
    bool hasAlphaTexture() const {
        return _alphaTexture != nullptr && _alphaTexture->backendTexture() != nullptr;
    }
    // 0 for Auto, None and formats outside the table (the last with a log line).
    unsigned bitsPerPixelForFormat() const;
    static unsigned bitsPerPixelForFormat(backend::PixelFormat format);

    static void setDefaultAlphaPixelFormat(backend::PixelFormat format);
    static backend::PixelFormat defaultAlphaPixelFormat();
    // The director's content scale factor, by which sizes in pixels become points.
    static void setContentScaleFactor(float factor);
    static float contentScaleFactor();

private:
    backend::SamplerDescriptor samplerFor(int levelCount) const;
    bool uploadLevel(const TextureLevel& level, int index, int width, int height, backend::PixelFormat format,
                     backend::PixelFormat renderFormat, const backend::SamplerDescriptor& sampler,
                     backend::PixelFormat& stored);

    backend::PixelFormat _pixelFormat = backend::PixelFormat::Auto;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    backend::Texture2DBackend* _backendTexture = nullptr;
    float _maxS = 0.0f;
    float _maxT = 0.0f;
    Size _contentSizeInPixels;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    bool _antialiasEnabled = true;
    std::string _filePath;
    Texture2D* _alphaTexture = nullptr;
};

}  // namespace engine
