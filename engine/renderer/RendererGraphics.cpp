/*
 * Passes the director's requests on to the owned renderer, the GPU information probe and the
 * program cache, adding only fixed arguments.
 */
#include "engine/renderer/RendererGraphics.h"

#include "engine/base/Configuration.h"
#include "engine/renderer/ConfigurationGpu.h"
#include "engine/renderer/ProgramCache.h"

namespace engine {

// The qualifier is needed: the bare name would find this member, which takes no argument.
void RendererGraphics::gatherGpuInfo() { engine::gatherGpuInfo(*Configuration::instance()); }

void RendererGraphics::prepareDepthState() {
    _renderer.setDepthTest(false);
    _renderer.setDepthCompareFunction(backend::CompareFunction::LessEqual);
}

void RendererGraphics::clear(const ColorRGBAF& color, float depth, unsigned stencil, float globalOrder) {
    _renderer.clear(ClearFlag::All, color, depth, stencil, globalOrder);
}

void RendererGraphics::purgeProgramCache() { backend::ProgramCache::destroyInstance(); }

}  // namespace engine
