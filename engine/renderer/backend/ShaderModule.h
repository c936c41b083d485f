// One compiled shader stage, shared between programs through the shader cache.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

class ShaderModule : public Ref {
 public:
  ~ShaderModule() override = default;

  ShaderStage shaderStage() const { return stage_; }
  uint32_t hashValue() const { return hash_; }
  const std::string& source() const { return source_; }

  void setHashValue(uint32_t hash) { hash_ = hash; }

 protected:
  ShaderModule(ShaderStage stage, std::string source) : stage_(stage), source_(std::move(source)) {}

  ShaderStage stage_ = ShaderStage::Vertex;
  uint32_t hash_ = 0;
  // Kept so that the cache can tell apart two sources whose hashes collide.
  std::string source_;
};

}  // namespace engine::backend
