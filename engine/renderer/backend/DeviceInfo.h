// Limits, driver strings and optional features of the GPU.
#pragma once

#include <string>

#include "engine/renderer/backend/Types.h"

namespace engine::backend {

class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;

    virtual bool init() = 0;
    virtual const char* vendor() const = 0;
    virtual const char* renderer() const = 0;
    virtual const char* version() const = 0;
    virtual const char* extensions() const = 0;
    virtual bool checkForFeatureSupported(FeatureType feature) const = 0;

    int maxAttributes() const { return _maxAttributes; }
    int maxTextureSize() const { return _maxTextureSize; }
    int maxTextureUnits() const { return _maxTextureUnits; }
    // Multisampling is not queried by this backend; the value stays 0.
    int maxSamplesAllowed() const { return _maxSamplesAllowed; }

protected:
    DeviceInfo() = default;
    DeviceInfo(const DeviceInfo&) = delete;
    DeviceInfo& operator=(const DeviceInfo&) = delete;

    int _maxAttributes = 0;
    int _maxTextureSize = 0;
    int _maxTextureUnits = 0;
    int _maxSamplesAllowed = 0;
};

}  // namespace engine::backend
