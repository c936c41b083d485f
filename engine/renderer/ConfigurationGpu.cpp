/*
 * Copies the backend device's limits, driver strings and feature flags into the configuration
 * store. The device information is fetched anew on each call, and a null pointer counts as having
 * none.
 */
#include "engine/renderer/ConfigurationGpu.h"

#include <cstddef>

#include "engine/platform/Log.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/DeviceInfo.h"

namespace engine {

namespace {

const backend::DeviceInfo* currentDeviceInfo() { return backend::Device::instance()->deviceInfo(); }

// Driver strings are null when no context is current.
const char* textOrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

void gatherGpuInfo(Configuration& configuration) {
    const backend::DeviceInfo* device = currentDeviceInfo();
    if (device == nullptr) {
        writeLog("Configuration::gatherGpuInfo: the GPU device has no device information");
        return;
    }
    GpuInfo info;
    info.vendor = textOrEmpty(device->vendor());
    info.renderer = textOrEmpty(device->renderer());
    info.version = textOrEmpty(device->version());
    info.extensions = textOrEmpty(device->extensions());
    info.maxTextureSize = device->maxTextureSize();
    info.maxVertexAttributes = device->maxAttributes();
    info.maxTextureUnits = device->maxTextureUnits();
    info.maxSamplesAllowed = device->maxSamplesAllowed();
    // The index doubles as the FeatureType value, so slot 2 holds the answer for the enumerator
    // with value 2. The array's size and the enumeration have to stay in step.
    for (std::size_t feature = 0; feature < info.features.size(); ++feature) {
        info.features[feature] = device->checkForFeatureSupported(static_cast<backend::FeatureType>(feature));
    }
    // Stored in one piece at the end, so the early return above leaves the earlier configuration
    // untouched.
    configuration.storeGpuInfo(info);
}

int maxTextureSize() {
    const backend::DeviceInfo* device = currentDeviceInfo();
    return device != nullptr ? device->maxTextureSize() : 0;
}

}  // namespace engine
