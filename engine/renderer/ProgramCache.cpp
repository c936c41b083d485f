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
        sharedProgramCache->addBuiltinPrograms();
    }
    return sharedProgramCache;
}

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

void ProgramCache::addBuiltinPrograms() {
    const Configuration* configuration = Configuration::instance();
    const shaders::LightCounts lights{configuration->maxDirectionalLights(), configuration->maxPointLights(),
                                      configuration->maxSpotLights()};
    for (const ProgramType type : shaders::kBuiltinProgramOrder) {
        const auto sources = shaders::builtinProgramSources(type, lights);
        if (sources) {
            addProgram(type, sources->vertex, sources->fragment);
        }
    }
}

void ProgramCache::addProgram(ProgramType type, const std::string& vertexSource,
                              const std::string& fragmentSource) {
    Program* program = Device::instance()->newProgram(vertexSource, fragmentSource);
    program->setProgramType(type);
    _programs[type] = program;
}

Program* ProgramCache::builtinProgram(ProgramType type) const {
    const auto found = _programs.find(type);
    return found == _programs.end() ? nullptr : found->second;
}

}  // namespace engine::backend
