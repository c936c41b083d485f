/*
 * Hands out one shared Program per built-in type. builtinProgram looks in the map first and falls
 * back to addBuiltinProgram, which asks the device for a new program and stores it. The cache
 * holds the programs until destroyInstance deletes it.
 */
#include "engine/renderer/ProgramCache.h"

#include "engine/base/Configuration.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/ShaderCache.h"
#include "engine/renderer/shaders/BuiltinProgramSources.h"

namespace engine::backend {
namespace {

ProgramCache* sharedProgramCache = nullptr;

}  // namespace

ProgramCache* ProgramCache::instance() {
    if (!sharedProgramCache) {
        sharedProgramCache = new ProgramCache();
    }
    return sharedProgramCache;
}

// A later instance() call starts again with an empty cache.
void ProgramCache::destroyInstance() {
    delete sharedProgramCache;
    sharedProgramCache = nullptr;
}

ProgramCache::~ProgramCache() {
    for (auto& [type, program] : _programs) {
        program->release();
    }
    _programs.clear();
    ShaderCache::destroyInstance();
}

Program* ProgramCache::builtinProgram(ProgramType type) {
    if (const auto found = _programs.find(type); found != _programs.end()) {
        return found->second;
    }
    return addBuiltinProgram(type);
}

Program* ProgramCache::addBuiltinProgram(ProgramType type) {
    const Configuration* configuration = Configuration::instance();
    // The light counts are read when a program is built, so a cached program keeps the counts of
    // its first request.
    const shaders::LightCounts lights{configuration->maxDirectionalLights(), configuration->maxPointLights(),
                                      configuration->maxSpotLights()};
    const auto sources = shaders::builtinProgramSources(type, lights);
    if (!sources) {
        return nullptr;
    }
    // A failed build is not stored, so the next request tries again.
    Program* program = Device::instance()->newProgram(sources->vertex, sources->fragment);
    if (program == nullptr) {
        return nullptr;
    }
    program->setProgramType(type);
    _programs[type] = program;
    return program;
}

}  // namespace engine::backend
