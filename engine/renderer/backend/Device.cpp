/*
 * Frees the device information with its device; null needs no check.
 */
#include "engine/renderer/backend/Device.h"

#include "engine/renderer/backend/DeviceInfo.h"

namespace engine::backend {

Device::~Device() { delete _deviceInfo; }

}  // namespace engine::backend
