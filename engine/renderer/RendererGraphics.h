// The director's graphics over the engine renderer, with the configuration store and the
// program cache that share its OpenGL context.
#pragma once

#include "engine/renderer/DirectorGraphics.h"
#include "engine/renderer/Renderer.h"

namespace engine {

class RendererGraphics final : public DirectorGraphics {
public:
    Renderer* renderer() override { return &_renderer; }
    void gatherGpuInfo() override;
    void prepareDepthState() override;
    void initRenderer() override { _renderer.init(); }
    void beginFrame() override { _renderer.beginFrame(); }
    void clear(const ColorRGBAF& color, float depth, unsigned stencil, float globalOrder) override;
    void clearDrawStats() override { _renderer.clearDrawStats(); }
    void render() override { _renderer.render(); }
    void endFrame() override { _renderer.endFrame(); }
    void purgeProgramCache() override;

private:
    Renderer _renderer;
};

}  // namespace engine
