// Limits, driver strings and extensions of the current OpenGL context.
#pragma once

#include <string>

#include "engine/renderer/backend/DeviceInfo.h"

namespace engine::backend {

class DeviceInfoGL final : public DeviceInfo {
public:
    bool init() override;
    const char* vendor() const override;
    const char* renderer() const override;
    const char* version() const override;
    const char* extensions() const override { return _glExtensions.c_str(); }
    bool checkForFeatureSupported(FeatureType feature) const override;

private:
    std::string _glExtensions;
};

}  // namespace engine::backend
