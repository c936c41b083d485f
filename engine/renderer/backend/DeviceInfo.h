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

  int maxAttributes() const { return maxAttributes_; }
  int maxTextureSize() const { return maxTextureSize_; }
  int maxTextureUnits() const { return maxTextureUnits_; }
  // Multisampling is not queried by this backend; the value stays 0.
  int maxSamplesAllowed() const { return maxSamplesAllowed_; }

 protected:
  DeviceInfo() = default;
  DeviceInfo(const DeviceInfo&) = delete;
  DeviceInfo& operator=(const DeviceInfo&) = delete;

  int maxAttributes_ = 0;
  int maxTextureSize_ = 0;
  int maxTextureUnits_ = 0;
  int maxSamplesAllowed_ = 0;
};

}  // namespace engine::backend
