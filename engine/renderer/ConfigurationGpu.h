// The configuration store's GPU side: what the backend's device information reports. It lives
// with the renderer so that a program linking only engine_base never reaches the backend.
#pragma once

#include "engine/base/Configuration.h"

namespace engine {

// Reads the GPU device of the backend and stores what it reports (see
// Configuration::storeGpuInfo); logs and stores nothing without device information.
void gatherGpuInfo(Configuration& configuration);

// The device's maximum texture size, asked at each call; 0 without device information.
int maxTextureSize();

}  // namespace engine
