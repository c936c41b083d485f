/*
 * Turns encoded image bytes, from a path or from memory, into the pixels of an Image. Both path
 * entry points end in initWithImageData, which removes at most one layer of compression and passes
 * the result to decode; decode picks a decoder from the leading bytes. Raw RGBA pixels skip that
 * route and are copied in once their size is checked. adoptPixels moves a single-level image into
 * _storage and makes _data and _dataLen describe it. The premultiplication flag for version 2 PVR
 * files is one atomic for the whole process, so it may be set on one thread while another reads
 * it.
 */
#include "engine/image/Image.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/base/Configuration.h"
#include "engine/image/ImageDecoding.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace engine {

using imagedetail::logDecodeFailure;

namespace {

std::atomic<bool> gPvrV2Premultiplied{false};

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// The length test runs before memcmp, so short data gives false instead of a read past its end:
// "WEBP" at offset 8 needs at least 12 bytes. strlen sets the size, so text cannot contain a zero
// byte.
bool startsWith(const unsigned char* data, std::size_t length, std::size_t offset, const char* text) {
    const std::size_t size = std::strlen(text);
    return length >= offset + size && std::memcmp(data + offset, text, size) == 0;
}

// More than 15 bytes means the whole 16-byte header is present. The "CCZp" variant is accepted
// here so that inflateZlibContainer can refuse it with its own message; otherwise it would fall
// through to the TGA decoder.
bool isZlibContainer(const unsigned char* data, std::size_t length) {
    return length > 15 && (startsWith(data, length, 0, "CCZ!") || startsWith(data, length, 0, "CCZp"));
}

bool isGzip(const unsigned char* data, std::size_t length) {
    return length > 1 && data[0] == 0x1F && data[1] == 0x8B;
}

bool isPng(const unsigned char* data, std::size_t length) {
    return length > 8 && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0;
}

bool isJpeg(const unsigned char* data, std::size_t length) {
    return length > 4 && data[0] == 0xFF && data[1] == 0xD8;
}

bool isWebp(const unsigned char* data, std::size_t length) {
    return length > 12 && startsWith(data, length, 0, "RIFF") && startsWith(data, length, 8, "WEBP");
}

// The tag sits at byte 44 in a version 2 header and at byte 0 in a version 3 header. Both headers
// are 52 bytes long, hence one length test for the two.
bool isPvr(const unsigned char* data, std::size_t length) {
    return length >= 52 && (startsWith(data, length, 44, "PVR!") || startsWith(data, length, 0, "PVR\x03"));
}

// initWithEtcData reads header fields up to byte 15 without a length test of its own, so the
// 16-byte minimum here has to stay.
bool isPkm(const unsigned char* data, std::size_t length) {
    return startsWith(data, length, 0, "PKM 10") && length >= 16;
}

// "DDS" and "KTX" are matched on three letters alone, and their decoders check the header length
// themselves. The KTX letters start at byte 1 because a non-ASCII byte comes first. Unrecognised
// is not yet a failure, since decode still tries TGA.
ImageFileType detectFileType(const unsigned char* data, std::size_t length) {
    if (isPng(data, length)) {
        return ImageFileType::Png;
    }
    if (isJpeg(data, length)) {
        return ImageFileType::Jpeg;
    }
    if (isWebp(data, length)) {
        return ImageFileType::Webp;
    }
    if (isPvr(data, length)) {
        return ImageFileType::Pvr;
    }
    if (isPkm(data, length)) {
        return ImageFileType::Etc;
    }
    if (startsWith(data, length, 0, "DDS")) {
        return ImageFileType::S3tc;
    }
    if (startsWith(data, length, 1, "KTX")) {
        return ImageFileType::Atitc;
    }
    return ImageFileType::Unrecognised;
}

}  // namespace

void Image::setPvrV2Premultiplied(bool premultiplied) { gPvrV2Premultiplied = premultiplied; }

bool Image::pvrV2Premultiplied() { return gPvrV2Premultiplied; }

// A missing, zero or negative setting gives kDefaultMaxImageSide, so the result is positive
// whatever the configuration holds.
int Image::maxImageSide() {
    const int configured = Configuration::instance()->value("max_texture_size", Value(0)).asInt();
    return configured > 0 ? configured : kDefaultMaxImageSide;
}

bool Image::initWithImageFile(const std::string& path) {
    FileUtils* files = FileUtils::instance();
    if (files == nullptr) {
        writeLog("Image::initWithImageFile: no file service to read %s", path.c_str());
        return false;
    }
    return initWithImageFileThreadSafe(files->resolvePath(path));
}

bool Image::initWithImageFileThreadSafe(const std::string& fullPath) {
    // Stored before the read, so filePath() names the attempted file even when loading fails.
    _filePath = fullPath;
    FileUtils* files = FileUtils::instance();
    const Data bytes = files != nullptr ? files->readBytes(fullPath) : Data();
    if (bytes.isNull()) {
        writeLog("Image::initWithImageFile: %s could not be read or is empty", fullPath.c_str());
        return false;
    }
    return initWithImageData(bytes.bytes(), static_cast<std::ptrdiff_t>(bytes.size()));
}

bool Image::initWithImageData(const unsigned char* data, std::ptrdiff_t length) {
    // The signed length is tested before it becomes a std::size_t; a negative one would otherwise
    // turn into a huge size.
    if (data == nullptr || length < 1) {
        logDecodeFailure("no data to decode");
        return false;
    }
    const auto size = static_cast<std::size_t>(length);
    // Declared at this level because decode reads straight from the inflated buffer, which has to
    // live until it returns.
    std::optional<std::vector<unsigned char>> inflated;
    if (isZlibContainer(data, size)) {
        inflated = imagedetail::inflateZlibContainer(data, size);
    } else if (isGzip(data, size)) {
        inflated = imagedetail::inflateGzip(data, size);
    } else {
        // Data with neither wrapper is decoded in place. Inflated data also goes directly to
        // decode, so a gzip file inside another is not unwrapped a second time.
        return decode(data, size);
    }
    if (!inflated || inflated->empty()) {
        return false;
    }
    return decode(inflated->data(), inflated->size());
}

bool Image::decode(const unsigned char* data, std::size_t length) {
    _fileType = detectFileType(data, length);
    switch (_fileType) {
        case ImageFileType::Png:
            return initWithPngData(data, length);
        case ImageFileType::Jpeg:
            return initWithJpgData(data, length);
        case ImageFileType::Webp:
            return initWithWebpData(data, length);
        case ImageFileType::Pvr:
            return initWithPvrData(data, length);
        case ImageFileType::Etc:
            return initWithEtcData(data, length);
        case ImageFileType::S3tc:
            return initWithS3tcData(data, length);
        case ImageFileType::Atitc:
            return initWithAtitcData(data, length);
        case ImageFileType::Tga:
        case ImageFileType::Unrecognised:
            break;
    }
    // TGA has no signature at its start to recognise, so it is the last resort for data that
    // matched nothing else.
    return initWithTgaData(data, length);
}

bool Image::initWithRawData(const unsigned char* data, std::ptrdiff_t length, int width, int height,
                            int /*bitsPerComponent*/, bool premultiplied) {
    if (width <= 0 || height <= 0) {
        writeLog("Image::initWithRawData: the size %d x %d is not positive", width, height);
        return false;
    }
    if (width > maxImageSide() || height > maxImageSide()) {
        writeLog("Image::initWithRawData: %d x %d exceeds the largest side of %d", width, height,
                 maxImageSide());
        return false;
    }
    // Both sides are known to be positive and within the limit here, so the casts keep their
    // values. A 2 x 3 image needs 2 * 3 * 4 = 24 bytes.
    const std::size_t needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // A negative length is ruled out before the cast. Bytes beyond the needed count are accepted
    // but not copied.
    if (data == nullptr || length < 0 || static_cast<std::size_t>(length) < needed) {
        writeLog("Image::initWithRawData: %d x %d RGBA8888 needs %zu bytes but the buffer holds %td", width,
                 height, needed, data == nullptr ? std::ptrdiff_t{0} : length);
        return false;
    }
    _width = width;
    _height = height;
    _hasPremultipliedAlpha = premultiplied;
    _pixelFormat = backend::PixelFormat::RGBA8888;
    adoptPixels(std::vector<unsigned char>(data, data + needed));
    return true;
}

int Image::bitsPerPixel() const { return backend::bitsPerElement(_pixelFormat); }

// _data is taken after the move, so it points into the buffer this image owns. The level table is
// cleared because its old entries could point into the storage just replaced.
void Image::adoptPixels(std::vector<unsigned char> pixels) {
    _storage = std::move(pixels);
    _data = _storage.data();
    _dataLen = static_cast<int32_t>(_storage.size());
    _numberOfMipmaps = 0;
    _mipmaps = {};
}

}  // namespace engine
