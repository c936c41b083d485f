// Compiles each distinct shader source once per process and shares the module.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/renderer/backend/Types.h"

namespace engine::backend {

class ShaderModule;

// FNV-1a, 32 bits, over the bytes of a text.
uint32_t fnv1aHash(std::string_view text);

class ShaderCache {
public:
    static ShaderCache* instance();
    static void destroyInstance();

    // The cached module of this stage and source, or a new one from the device. The cache keeps
    // one reference; the caller gets none and retains what it keeps.
    ShaderModule* newShaderModule(ShaderStage stage, const std::string& source);

    ~ShaderCache();

private:
    ShaderCache() = default;

    // Modules by source hash; sources whose hashes collide share a bucket.
    std::unordered_map<uint32_t, std::vector<ShaderModule*>> _modules;
};

}  // namespace engine::backend
