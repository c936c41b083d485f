// libFuzzer entry for Image::initWithImageData: every input is decoded by a fresh image, under
// AddressSanitizer and UndefinedBehaviorSanitizer in the fuzz build.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/Configuration.h"
#include "engine/image/Image.h"
#include "engine/platform/Log.h"

namespace {

// Keeps the largest allocation an input can cause (a 2048 x 2048 RGBA level, and inflated
// containers bounded by it) well inside the fuzzer's memory limit.
constexpr int kFuzzMaxTextureSide = 2048;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](std::string_view) {});
    engine::Configuration::instance()->setValue("max_texture_size", engine::Value(kFuzzMaxTextureSide));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a GPU the configuration reports no compressed format, so every software decoder
    // is reached; pass-through copies are covered by the tests.
    auto* image = new engine::Image();
    if (image->initWithImageData(data, static_cast<std::ptrdiff_t>(size)) && image->dataLen() > 0) {
        // Touch the first and last byte so a wrong length shows up under AddressSanitizer.
        volatile unsigned char edge = image->data()[0];
        edge = image->data()[image->dataLen() - 1];
        (void)edge;
    }
    image->release();
    return 0;
}
