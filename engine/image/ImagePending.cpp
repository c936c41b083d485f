// Formats whose decoders are not written yet: each fails with one log line.
#include "engine/image/Image.h"
#include "engine/image/ImageDecoding.h"

namespace engine {

using imagedetail::logDecodeFailure;

bool Image::initWithPvrData(const unsigned char*, std::size_t) {
    logDecodeFailure("PVR decoding is not available yet");
    return false;
}

}  // namespace engine
