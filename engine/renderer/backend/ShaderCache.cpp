/*
 * Finds a module by hashing its source, then comparing stage and text inside the bucket, and asks
 * the device only on a miss. The instance is created on first use and lives until destroyInstance,
 * which drops the cache's references.
 */
#include "engine/renderer/backend/ShaderCache.h"

#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/ShaderModule.h"

namespace engine::backend {
namespace {

ShaderCache* sharedCache = nullptr;

constexpr uint32_t kFnvOffsetBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

}  // namespace

uint32_t fnv1aHash(std::string_view text) {
    uint32_t hash = kFnvOffsetBasis;
    for (const char c : text) {
        // Without the cast, bytes from 128 up could sign-extend and disturb the upper 24 bits of
        // the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= kFnvPrime;
    }
    return hash;
}

ShaderCache* ShaderCache::instance() {
    if (!sharedCache) {
        sharedCache = new ShaderCache();
    }
    return sharedCache;
}

void ShaderCache::destroyInstance() {
    delete sharedCache;
    sharedCache = nullptr;
}

ShaderCache::~ShaderCache() {
    for (auto& [hash, bucket] : _modules) {
        for (ShaderModule* module : bucket) {
            module->release();
        }
    }
}

ShaderModule* ShaderCache::newShaderModule(ShaderStage stage, const std::string& source) {
    const uint32_t hash = fnv1aHash(source);
    std::vector<ShaderModule*>& bucket = _modules[hash];
    for (ShaderModule* module : bucket) {
        // The hash leaves out the stage, so one text used for both stages lands in the same
        // bucket.
        if (module->shaderStage() == stage && module->source() == source) {
            return module;
        }
    }
    ShaderModule* module = Device::instance()->newShaderModule(stage, source);
    // A failure is not stored, so the next request for this source tries again.
    if (!module) {
        return nullptr;
    }
    module->setHashValue(hash);
    bucket.push_back(module);
    return module;
}

}  // namespace engine::backend
