// Formats whose decoders are not written yet: each fails with one log line.
#include "engine/image/Image.h"
#include "engine/image/ImageDecoding.h"
#include "engine/platform/Log.h"

namespace engine {

using imagedetail::logDecodeFailure;

bool Image::initWithJpgData(const unsigned char*, std::size_t) {
    logDecodeFailure("JPEG decoding is not available yet");
    return false;
}

bool Image::initWithWebpData(const unsigned char*, std::size_t) {
    logDecodeFailure("WebP decoding is not available yet");
    return false;
}

bool Image::initWithPvrData(const unsigned char*, std::size_t) {
    logDecodeFailure("PVR decoding is not available yet");
    return false;
}

bool Image::initWithEtcData(const unsigned char*, std::size_t) {
    logDecodeFailure("PKM decoding is not available yet");
    return false;
}

bool Image::initWithS3tcData(const unsigned char*, std::size_t) {
    logDecodeFailure("DDS decoding is not available yet");
    return false;
}

bool Image::initWithAtitcData(const unsigned char*, std::size_t) {
    logDecodeFailure("KTX decoding is not available yet");
    return false;
}

bool Image::initWithTgaData(const unsigned char*, std::size_t) {
    logDecodeFailure("the data is no known image format");
    return false;
}

bool Image::saveToFile(const std::string& path, bool) const {
    writeLog("Image::saveToFile: saving %s is not available yet", path.c_str());
    return false;
}

}  // namespace engine
