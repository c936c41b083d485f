/*
 * Turns pixel data in memory into a GPU texture and records its size, format and alpha handling.
 * The image and data entry points all end in initWithMipmaps, which checks every level, passes
 * each one to uploadLevel and fills in the fields only when all are up. uploadLevel converts
 * uncompressed pixels to the render format, describes the texture to the backend when the format
 * changes, and hands over the bytes. The default format and the content scale are shared by all
 * textures. updateWithData needs a loaded texture, because it checks its rectangle against the
 * recorded size.
 */
#include "engine/renderer/Texture2D.h"

#include <algorithm>
#include <map>

#include "engine/base/Configuration.h"
#include "engine/image/Image.h"
#include "engine/platform/Log.h"
#include "engine/renderer/PixelFormatConversion.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/Texture.h"

namespace engine {

namespace {

using backend::PixelFormat;

struct PixelFormatInfo {
    unsigned bitsPerPixel = 0;
    bool compressed = false;
    bool alpha = false;
};

// Doubles as the list of accepted formats: initWithMipmaps refuses a format that has no entry. The
// compressed entries are averages over a 4 x 4 block, so the 8 bytes of a DXT1 block come to 64 /
// 16 = 4 bits per pixel. Built on the first call.
const std::map<PixelFormat, PixelFormatInfo>& pixelFormatInfo() {
    static const std::map<PixelFormat, PixelFormatInfo> table{
        {PixelFormat::BGRA8888, {32, false, true}}, {PixelFormat::RGBA8888, {32, false, true}},
        {PixelFormat::RGBA4444, {16, false, true}}, {PixelFormat::RGB5A1, {16, false, true}},
        {PixelFormat::RGB565, {16, false, false}},  {PixelFormat::RGB888, {24, false, false}},
        {PixelFormat::A8, {8, false, false}},       {PixelFormat::I8, {8, false, false}},
        {PixelFormat::AI88, {16, false, true}},     {PixelFormat::S3TC_DXT1, {4, true, false}},
        {PixelFormat::S3TC_DXT3, {8, true, false}}, {PixelFormat::S3TC_DXT5, {8, true, false}},
    };
    return table;
}

// Used by the initWithImage overload that names no format; Auto there means the image's own
// format.
PixelFormat defaultAlphaFormat = PixelFormat::Auto;
// Pixels per content unit. It is read at each contentSize call, so a change also alters the size
// reported by textures loaded earlier.
float contentScale = 1.0f;

// The format None matches no entry of the table, so the first upload sees a format change and
// sends the backend a complete descriptor.
backend::TextureDescriptor emptyDescriptor() {
    backend::TextureDescriptor descriptor;
    descriptor.textureType = backend::TextureType::Texture2D;
    descriptor.textureFormat = PixelFormat::None;
    descriptor.textureUsage = static_cast<backend::TextureUsage>(0);
    return descriptor;
}

bool supportsAnyCompression() {
    const Configuration* configuration = Configuration::instance();
    return configuration->supportsPVRTC() || configuration->supportsETC1() || configuration->supportsS3TC() ||
           configuration->supportsATITC();
}

}  // namespace

Texture2D::Texture2D() {
    backend::TextureBackend* texture = backend::Device::instance()->newTexture(emptyDescriptor());
    // The cast relies on emptyDescriptor asking for a Texture2D. The reference received here is
    // given back in the destructor.
    _backendTexture = static_cast<backend::Texture2DBackend*>(texture);
}

Texture2D::~Texture2D() {
    // Balances the retain in setAlphaTexture.
    if (_alphaTexture != nullptr) {
        _alphaTexture->release();
    }
    if (_backendTexture != nullptr) {
        _backendTexture->release();
    }
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { defaultAlphaFormat = format; }

PixelFormat Texture2D::defaultAlphaPixelFormat() { return defaultAlphaFormat; }

void Texture2D::setContentScaleFactor(float factor) { contentScale = factor; }

float Texture2D::contentScaleFactor() { return contentScale; }

// At a scale of 2, a texture of 512 x 256 pixels reports 256 x 128.
Size Texture2D::contentSize() const { return _contentSizeInPixels / contentScale; }

// The unnamed size is ignored, as in the next overload: the content size follows from the pixel
// dimensions and the scale. Passing the format twice means that nothing is converted.
bool Texture2D::initWithData(const void* data, std::size_t dataLength, PixelFormat format, int pixelsWide,
                             int pixelsHigh, const Size&, bool premultiplied) {
    return initWithData(data, dataLength, format, format, pixelsWide, pixelsHigh, Size(), premultiplied);
}

bool Texture2D::initWithData(const void* data, std::size_t dataLength, PixelFormat format,
                             PixelFormat renderFormat, int pixelsWide, int pixelsHigh, const Size&,
                             bool premultiplied) {
    // A plain image is a mipmap chain of one level, so null data and short lengths are caught by
    // the level check in initWithMipmaps.
    const TextureLevel level{static_cast<const unsigned char*>(data), dataLength};
    return initWithMipmaps(&level, 1, format, renderFormat, pixelsWide, pixelsHigh, premultiplied);
}

backend::SamplerDescriptor Texture2D::samplerFor(int levelCount) const {
    backend::SamplerDescriptor sampler;
    sampler.magFilter = _antialiasEnabled ? backend::SamplerFilter::Linear : backend::SamplerFilter::Nearest;
    // Only minification reads mipmaps, so the magnification filter has no such variant. A single
    // level must not get a mipmap filter: OpenGL treats a texture whose chain is missing levels as
    // incomplete and does not sample its image.
    if (levelCount > 1) {
        sampler.minFilter = _antialiasEnabled ? backend::SamplerFilter::LinearMipmapNearest
                                              : backend::SamplerFilter::NearestMipmapNearest;
    } else {
        sampler.minFilter = sampler.magFilter;
    }
    return sampler;
}

// Works in two passes over the levels, first checking and then uploading. The levels must be
// ordered from the largest down, each half the size of the one before, and their bytes must stay
// valid until the call returns.
bool Texture2D::initWithMipmaps(const TextureLevel* levels, int levelCount, PixelFormat format,
                                PixelFormat renderFormat, int pixelsWide, int pixelsHigh,
                                bool premultiplied) {
    const auto info = pixelFormatInfo().find(format);
    if (levels == nullptr || levelCount <= 0 || info == pixelFormatInfo().end()) {
        return false;
    }
    const bool compressed = info->second.compressed;
    if (compressed && !supportsAnyCompression()) {
        return false;
    }
    if (_backendTexture == nullptr) {
        writeLog("Texture2D::initWithMipmaps: the texture has no backend texture");
        return false;
    }
    // Has to come before the byte counts below, where a negative side cast to an unsigned 64-bit
    // value would become huge.
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        writeLog("Texture2D::initWithMipmaps: %d x %d pixels is not a texture size", pixelsWide, pixelsHigh);
        return false;
    }
    // Every level is checked before the first upload, so a short level leaves the texture as it was.
    int width = pixelsWide;
    int height = pixelsHigh;
    for (int i = 0; i < levelCount; ++i) {
        const auto needed = backend::imageByteCount(format, static_cast<std::uint64_t>(width),
                                                    static_cast<std::uint64_t>(height));
        // An empty byte count is refused like a short level, and the log then shows 0 bytes
        // needed. A level may hold more than it needs.
        if (levels[i].data == nullptr || !needed || levels[i].length < *needed) {
            writeLog("Texture2D::initWithMipmaps: level %d of %d x %d pixels needs %llu bytes but holds %zu",
                     i, width, height, static_cast<unsigned long long>(needed.value_or(0)),
                     levels[i].data == nullptr ? std::size_t{0} : levels[i].length);
            return false;
        }
        // Each side stops at 1 on its own, so narrow textures keep a full chain: 8 x 2 is followed
        // by 4 x 1, 2 x 1 and 1 x 1.
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }

    // The checking pass has shrunk both sides, so the upload starts again from the full size.
    width = pixelsWide;
    height = pixelsHigh;
    PixelFormat stored = format;
    for (int i = 0; i < levelCount; ++i) {
        if (!uploadLevel(levels[i], i, width, height, format, renderFormat, samplerFor(levelCount), stored)) {
            return false;
        }
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    _contentSizeInPixels = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    // The format the last upload ended up with, which is the one the conversion returned and not
    // necessarily the requested renderFormat.
    _pixelFormat = stored;
    _hasPremultipliedAlpha = premultiplied;
    _hasMipmaps = levelCount > 1;
    // The image fills the texture to its edges without padding, so the texture coordinates run up
    // to 1.
    _maxS = 1.0f;
    _maxT = 1.0f;
    return true;
}

// Expects a format that initWithMipmaps has already found in the table, since at() throws for any
// other. The stored format is written only on success.
bool Texture2D::uploadLevel(const TextureLevel& level, int index, int width, int height, PixelFormat format,
                            PixelFormat renderFormat, const backend::SamplerDescriptor& sampler,
                            PixelFormat& stored) {
    const bool compressed = pixelFormatInfo().at(format).compressed;
    ConvertedPixels converted;
    PixelFormat levelFormat = format;
    // Compressed blocks are never converted, so renderFormat has no effect on them. Both branches
    // leave their result in converted, which the length check below reads.
    if (!compressed && renderFormat != format) {
        levelFormat = convertDataToFormat(level.data, level.length, format, renderFormat, converted);
    } else {
        converted.viewInput(level.data, level.length);
    }
    // On a new texture this is true at level 0, so the descriptor receives the full size. Later
    // levels that come out in the same format skip it; otherwise each would replace the width and
    // height with its own smaller ones.
    if (levelFormat != _backendTexture->textureFormat()) {
        backend::TextureDescriptor descriptor = emptyDescriptor();
        descriptor.textureFormat = levelFormat;
        descriptor.textureUsage = backend::TextureUsage::Read;
        descriptor.width = static_cast<unsigned>(width);
        descriptor.height = static_cast<unsigned>(height);
        descriptor.samplerDescriptor = sampler;
        _backendTexture->updateTextureDescriptor(descriptor);
    }
    // The earlier check measured the source format, and conversion changes the byte count: four
    // pixels take 12 bytes as RGB888 but 16 as RGBA8888. The result is therefore measured again
    // before the backend reads it.
    const auto uploaded = backend::imageByteCount(levelFormat, static_cast<std::uint64_t>(width),
                                                  static_cast<std::uint64_t>(height));
    if (!uploaded || converted.length() < *uploaded) {
        writeLog("Texture2D::initWithMipmaps: the converted level %d holds %zu bytes, fewer than its pixels",
                 index, converted.length());
        return false;
    }
    const auto w = static_cast<unsigned>(width);
    const auto h = static_cast<unsigned>(height);
    if (compressed) {
        _backendTexture->updateCompressedData(level.data, w, h, static_cast<unsigned>(level.length),
                                              static_cast<unsigned>(index));
    } else {
        _backendTexture->updateData(converted.data(), w, h, static_cast<unsigned>(index));
    }
    stored = levelFormat;
    return true;
}

bool Texture2D::initWithImage(const Image* image) { return initWithImage(image, defaultAlphaFormat); }

bool Texture2D::initWithImage(const Image* image, PixelFormat renderFormat) {
    if (image == nullptr) {
        return false;
    }
    const int maxSide = Image::maxImageSide();
    if (image->width() > maxSide || image->height() > maxSide) {
        writeLog("Texture2D::initWithImage: %d x %d pixels exceed the maximum texture size %d",
                 image->width(), image->height(), maxSide);
        return false;
    }
    _filePath = image->filePath();
    // Neither value names a real layout, so both stand for keeping the image's own format, which
    // uploadLevel then passes through unconverted.
    if (renderFormat == PixelFormat::None || renderFormat == PixelFormat::Auto) {
        renderFormat = image->pixelFormat();
    }
    const Size size(static_cast<float>(image->width()), static_cast<float>(image->height()));
    // An image that reports no mipmaps or just one takes the single-level path below, which reads
    // data() instead of the mipmap list.
    if (image->numberOfMipmaps() >= 2) {
        TextureLevel levels[kMaxMipmapLevels];
        // Levels beyond the capacity of the array are dropped, which costs only the smallest ones.
        const int count = std::min(image->numberOfMipmaps(), kMaxMipmapLevels);
        for (int i = 0; i < count; ++i) {
            // A negative length becomes 0 before the cast. Cast directly, -1 would turn into the
            // largest size_t and pass every length check.
            levels[i] = TextureLevel{
                image->mipmaps()[static_cast<std::size_t>(i)].address,
                static_cast<std::size_t>(std::max(image->mipmaps()[static_cast<std::size_t>(i)].length, 0))};
        }
        return initWithMipmaps(levels, count, image->pixelFormat(), renderFormat, image->width(),
                               image->height(), image->hasPremultipliedAlpha());
    }
    const auto length = static_cast<std::size_t>(std::max(image->dataLen(), 0));
    // A format without an entry counts as uncompressed here and is then refused by
    // initWithMipmaps.
    const auto info = pixelFormatInfo().find(image->pixelFormat());
    const bool compressed = info != pixelFormatInfo().end() && info->second.compressed;
    if (compressed) {
        // This overload takes no render format, so the requested one is left out for compressed
        // images.
        return initWithData(image->data(), length, image->pixelFormat(), image->width(), image->height(),
                            size, image->hasPremultipliedAlpha());
    }
    return initWithData(image->data(), length, image->pixelFormat(), renderFormat, image->width(),
                        image->height(), size, image->hasPremultipliedAlpha());
}

// Replaces a rectangle of level 0 only; smaller mipmaps keep their old content. Nothing is
// converted and no length is passed, so the caller must supply width x height pixels in the
// texture's stored format.
bool Texture2D::updateWithData(const void* data, int x, int y, int width, int height) {
    if (_backendTexture == nullptr || width <= 0 || height <= 0 || data == nullptr) {
        return false;
    }
    // Subtracting avoids the int overflow that x + width could run into. In a texture 100 pixels
    // wide, a 30 pixel update may start at 70 but not at 71, and one wider than the texture gives
    // a negative limit that no x meets.
    if (x < 0 || y < 0 || x > _pixelsWide - width || y > _pixelsHigh - height) {
        writeLog("Texture2D::updateWithData: %d x %d pixels at (%d, %d) reach outside the %d x %d texture",
                 width, height, x, y, _pixelsWide, _pixelsHigh);
        return false;
    }
    _backendTexture->updateSubData(static_cast<unsigned>(x), static_cast<unsigned>(y),
                                   static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                   static_cast<const std::uint8_t*>(data));
    return true;
}

void Texture2D::setAliasTexParameters() {
    if (!_antialiasEnabled) {
        return;
    }
    // The flag outlives this call: samplerFor reads it, so a choice made before the pixels are
    // loaded shapes the sampler of the upload.
    _antialiasEnabled = false;
    if (_backendTexture != nullptr) {
        const bool mipmaps = _backendTexture->hasMipmaps();
        _backendTexture->updateSamplerDescriptor(
            {backend::SamplerFilter::Nearest,
             mipmaps ? backend::SamplerFilter::NearestMipmapNearest : backend::SamplerFilter::Nearest,
             backend::SamplerAddressMode::DontCare, backend::SamplerAddressMode::DontCare});
    }
}

void Texture2D::setAntiAliasTexParameters() {
    if (_antialiasEnabled) {
        return;
    }
    _antialiasEnabled = true;
    if (_backendTexture != nullptr) {
        // The backend is asked whether mipmaps exist, because the minification filter has to match
        // the levels present, as in samplerFor.
        const bool mipmaps = _backendTexture->hasMipmaps();
        _backendTexture->updateSamplerDescriptor(
            {backend::SamplerFilter::Linear,
             mipmaps ? backend::SamplerFilter::LinearMipmapNearest : backend::SamplerFilter::Linear,
             backend::SamplerAddressMode::DontCare, backend::SamplerAddressMode::DontCare});
    }
}

// Null is ignored, so an alpha texture can be replaced but not taken away through this call.
void Texture2D::setAlphaTexture(Texture2D* alphaTexture) {
    if (alphaTexture == nullptr) {
        return;
    }
    // Retaining comes first for the case where the same texture is set again: releasing it first
    // could drop its last reference and destroy it.
    alphaTexture->retain();
    if (_alphaTexture != nullptr) {
        _alphaTexture->release();
    }
    _alphaTexture = alphaTexture;
    // initWithMipmaps writes this flag too, so whichever of the two runs last decides it.
    _hasPremultipliedAlpha = true;
}

unsigned Texture2D::bitsPerPixelForFormat() const { return bitsPerPixelForFormat(_pixelFormat); }

unsigned Texture2D::bitsPerPixelForFormat(PixelFormat format) {
    // These two are expected values and give 0 silently, while any other format without an entry
    // is logged as well.
    if (format == PixelFormat::Auto || format == PixelFormat::None) {
        return 0;
    }
    const auto info = pixelFormatInfo().find(format);
    if (info == pixelFormatInfo().end()) {
        writeLog("Texture2D::bitsPerPixelForFormat: pixel format %d has no entry", static_cast<int>(format));
        return 0;
    }
    // Multiply by the pixel count before dividing by 8: for DXT1, 4 / 8 in integers is already 0.
    return info->second.bitsPerPixel;
}

}  // namespace engine
