// WebP through libwebp's advanced decoder, writing straight into the image's pixels.
#include <webp/decode.h>

#include <vector>

#include "engine/image/Image.h"
#include "engine/image/ImageDecoding.h"

namespace engine {

using imagedetail::logDecodeFailure;

bool Image::initWithWebpData(const unsigned char* data, std::size_t length) {
    WebPDecoderConfig config;
    // Must come first: it clears the whole config, including output options that are not set
    // below, and returns 0 when the headers and the linked library have incompatible ABI versions.
    if (WebPInitDecoderConfig(&config) == 0) {
        logDecodeFailure("WebP decoder does not match the installed libwebp");
        return false;
    }
    const VP8StatusCode featureStatus = WebPGetFeatures(data, length, &config.input);
    if (featureStatus != VP8_STATUS_OK) {
        logDecodeFailure("WebP features could not be read (libwebp status %d)",
                         static_cast<int>(featureStatus));
        return false;
    }
    // Runs before the buffer is allocated, because the size comes straight from the file.
    if (!imagedetail::checkImageSize("WebP", static_cast<uint64_t>(config.input.width),
                                     static_cast<uint64_t>(config.input.height))) {
        return false;
    }
    const bool alpha = config.input.has_alpha != 0;
    const std::size_t bytesPerPixel = alpha ? 4 : 3;
    const auto width = static_cast<std::size_t>(config.input.width);
    const auto height = static_cast<std::size_t>(config.input.height);
    std::vector<unsigned char> pixels(width * height * bytesPerPixel);
    // MODE_rgbA is libwebp's premultiplied mode, which is why _hasPremultipliedAlpha follows the
    // same flag further down.
    config.output.colorspace = alpha ? MODE_rgbA : MODE_RGB;
    // Makes libwebp write into pixels, so the vector must not be resized until decoding is over.
    // Rows are tightly packed: 100 RGB pixels give a stride of 300.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels.data();
    config.output.u.RGBA.stride = static_cast<int>(width * bytesPerPixel);
    config.output.u.RGBA.size = pixels.size();
    const VP8StatusCode status = WebPDecode(data, length, &config);
    // Called on success and failure alike. With external memory it leaves the pixel buffer alone,
    // so pixels remains valid for adoptPixels.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        logDecodeFailure("WebP decoding failed (libwebp status %d)", static_cast<int>(status));
        return false;
    }
    _width = config.input.width;
    _height = config.input.height;
    _pixelFormat = alpha ? backend::PixelFormat::RGBA8888 : backend::PixelFormat::RGB888;
    _hasPremultipliedAlpha = alpha;
    adoptPixels(std::move(pixels));
    return true;
}

}  // namespace engine
