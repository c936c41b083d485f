// Turns the bytes of an image file into pixels a texture can upload: size, pixel format, the
// pixel bytes or mipmap levels, and whether colours are premultiplied by alpha.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/PixelFormat.h"

namespace engine {

enum class ImageFileType : int32_t {
    Jpeg = 0,
    Png = 1,
    Webp = 2,
    Pvr = 3,
    Etc = 4,
    S3tc = 5,
    Atitc = 6,
    Tga = 7,
    Unrecognised = 9,
};

// One mipmap level: its bytes inside the image's data and their count.
struct MipmapInfo {
    unsigned char* address = nullptr;
    int32_t length = 0;
};

inline constexpr int kMaxMipmapLevels = 16;

// Side length decoders accept when the configuration holds no "max_texture_size".
inline constexpr int kDefaultMaxImageSide = 16384;

class Image : public Ref {
public:
    // Where one mipmap level lies in a container's bytes, and its size in pixels; the
    // container decoders lay levels out with it.
    struct Level {
        std::size_t offset = 0;
        std::size_t length = 0;
        int width = 0;
        int height = 0;
    };

    Image() = default;
    ~Image() override = default;

    // Version 2 PVR files say nothing about premultiplication; the director sets this from
    // its configuration.
    static void setPvrV2Premultiplied(bool premultiplied);
    static bool pvrV2Premultiplied();

    // The largest width or height any decoder accepts: the device's maximum texture size once
    // the configuration knows it.
    static int maxImageSide();

    // Looks the path up through the file service, reads the whole file and decodes it.
    bool initWithImageFile(const std::string& path);
    // The same for a full path, without touching the file service's path cache.
    bool initWithImageFileThreadSafe(const std::string& fullPath);
    // Recognises the kind from the leading bytes, unwraps gzip and the zlib container, decodes.
    bool initWithImageData(const unsigned char* data, std::ptrdiff_t length);
    // Copies width x height RGBA8888 pixels; length must hold them all.
    bool initWithRawData(const unsigned char* data, std::ptrdiff_t length, int width, int height,
                         int bitsPerComponent, bool premultiplied = false);

    // Writes PNG or JPEG, chosen by the path's extension (".png", ".jpg", ".jpeg"), from
    // RGBA8888 or RGB888 data. isToRGB drops the alpha channel of PNG output; JPEG never has one.
    bool saveToFile(const std::string& path, bool isToRGB = true) const;

    unsigned char* data() { return _data; }
    const unsigned char* data() const { return _data; }
    int32_t dataLen() const { return _dataLen; }
    int32_t width() const { return _width; }
    int32_t height() const { return _height; }
    bool unpacked() const { return _unpacked; }
    ImageFileType fileType() const { return _fileType; }
    backend::PixelFormat pixelFormat() const { return _pixelFormat; }
    const std::array<MipmapInfo, kMaxMipmapLevels>& mipmaps() const { return _mipmaps; }
    int32_t numberOfMipmaps() const { return _numberOfMipmaps; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    const std::string& filePath() const { return _filePath; }
    int bitsPerPixel() const;

private:
    bool decode(const unsigned char* data, std::size_t length);
    bool initWithPngData(const unsigned char* data, std::size_t length);
    bool initWithJpgData(const unsigned char* data, std::size_t length);
    bool initWithWebpData(const unsigned char* data, std::size_t length);
    bool initWithPvrData(const unsigned char* data, std::size_t length);
    bool initWithPvrV2Data(const unsigned char* data, std::size_t length);
    bool initWithPvrV3Data(const unsigned char* data, std::size_t length);
    bool initWithEtcData(const unsigned char* data, std::size_t length);
    bool initWithS3tcData(const unsigned char* data, std::size_t length);
    bool initWithAtitcData(const unsigned char* data, std::size_t length);
    bool initWithTgaData(const unsigned char* data, std::size_t length);

    // Takes the pixels of a single-level image.
    void adoptPixels(std::vector<unsigned char> pixels);
    // Copies the levels out of a container (their bytes checked by the caller) and points the
    // level table at them, or decodes each one in software into the format's decoded form.
    bool adoptLevels(const char* container, const unsigned char* data, backend::PixelFormat format,
                     const std::vector<Level>& levels, bool decodeInSoftware);

    bool savePng(const std::string& path, bool isToRGB) const;
    bool saveJpg(const std::string& path) const;

    std::vector<unsigned char> _storage;
    unsigned char* _data = nullptr;
    int32_t _dataLen = 0;
    int32_t _width = 0;
    int32_t _height = 0;
    bool _unpacked = false;
    ImageFileType _fileType = ImageFileType::Unrecognised;
    backend::PixelFormat _pixelFormat = backend::PixelFormat::None;
    std::array<MipmapInfo, kMaxMipmapLevels> _mipmaps{};
    int32_t _numberOfMipmaps = 0;
    bool _hasPremultipliedAlpha = false;
    std::string _filePath;
};

}  // namespace engine
