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

    ShaderStage shaderStage() const { return _stage; }
    uint32_t hashValue() const { return _hash; }
    const std::string& source() const { return _source; }

    void setHashValue(uint32_t hash) { _hash = hash; }

protected:
    ShaderModule(ShaderStage stage, std::string source) : _stage(stage), _source(std::move(source)) {}

    ShaderStage _stage = ShaderStage::Vertex;
    uint32_t _hash = 0;
    // Kept so that the cache can tell apart two sources whose hashes collide.
    std::string _source;
};

}  // namespace engine::backend
