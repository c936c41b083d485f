// What the director asks of the GPU side, in one place, so that a frame can run against a
// recording double without an OpenGL context. RendererGraphics is the one over the renderer.
#pragma once

#include "engine/math/Color.h"

namespace engine {

class Renderer;

class DirectorGraphics {
public:
    virtual ~DirectorGraphics() = default;

    // The engine renderer that nodes queue their commands on; null in a double.
    virtual Renderer* renderer() = 0;
    // Fills the configuration store with the GPU's limits and features.
    virtual void gatherGpuInfo() = 0;
    // Depth test off, depth compare LessEqual: the state a 2D scene draws with.
    virtual void prepareDepthState() = 0;
    virtual void initRenderer() = 0;
    virtual void beginFrame() = 0;
    // Queues a clear of colour, depth and stencil.
    virtual void clear(const ColorRGBAF& color, float depth, unsigned stencil, float globalOrder) = 0;
    virtual void clearDrawStats() = 0;
    virtual void render() = 0;
    virtual void endFrame() = 0;
    // Drops the compiled shader programs at reset.
    virtual void purgeProgramCache() = 0;
};

}  // namespace engine
