// The fixture the image decoder tests share: log capture, fresh images released at the end,
// and the device capabilities reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Configuration.h"
#include "engine/image/Image.h"
#include "engine/image/tests/ImageFixtures.h"
#include "engine/testing/LogCapture.h"

namespace engine::testing {

struct DeviceFeatures {
    bool etc1 = false;
    bool s3tc = false;
    bool atitc = false;
    bool pvrtc = false;
    bool bgra8888 = false;
};

class ImageDecodeTest : public ::testing::Test {
protected:
    void SetUp() override { Configuration::destroyInstance(); }
    void TearDown() override {
        for (Image* image : _images) {
            image->release();
        }
        Configuration::destroyInstance();
    }

    // A new image, released by the fixture.
    Image* freshImage() { return _images.emplace_back(new Image()); }

    // Decodes into a new image; null when the decode fails. The log is emptied first.
    Image* decoded(const Bytes& bytes) {
        clearLog();
        Image* image = freshImage();
        const unsigned char* data = bytes.empty() ? nullptr : bytes.data();
        return image->initWithImageData(data, static_cast<std::ptrdiff_t>(bytes.size())) ? image : nullptr;
    }

    static Bytes pixelsOf(const Image* image) {
        return Bytes(image->data(), image->data() + image->dataLen());
    }
    const std::string& log() const { return _logCapture.text(); }
    void clearLog() { _logCapture.clear(); }
    long logLines() const { return static_cast<long>(_logCapture.lines().size()); }

    static void setDeviceFeatures(const DeviceFeatures& features) {
        GpuInfo info;
        info.features[0] = features.etc1;
        info.features[1] = features.s3tc;
        info.features[2] = features.atitc;
        info.features[3] = features.pvrtc;
        info.features[4] = features.bgra8888;
        Configuration::instance()->storeGpuInfo(info);
    }

    // Expects a failed decode whose only log line starts with expectedLogStart.
    void expectFailure(const Bytes& bytes, const std::string& expectedLogStart) {
        EXPECT_EQ(decoded(bytes), nullptr);
        EXPECT_EQ(log().rfind(expectedLogStart, 0), 0u) << log();
        EXPECT_EQ(logLines(), 1) << log();
    }

private:
    LogCapture _logCapture;
    std::vector<Image*> _images;
};

}  // namespace engine::testing
