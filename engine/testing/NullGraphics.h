// A director double for tests that need the director's services (scheduler, event
// dispatcher, matrix stacks) but no GPU: every graphics step does nothing.
#pragma once

#include <memory>

#include "engine/base/Director.h"

namespace engine::testing {

class NullGraphics final : public DirectorGraphics {
public:
    Renderer* renderer() override { return nullptr; }
    void gatherGpuInfo() override {}
    void prepareDepthState() override {}
    void initRenderer() override {}
    void beginFrame() override {}
    void clear(const ColorRGBAF&, float, unsigned, float) override {}
    void clearDrawStats() override {}
    void render() override {}
    void endFrame() override {}
    void purgeProgramCache() override {}
};

// Creates the director over NullGraphics unless one exists.
inline Director* createDirectorWithoutGpu() {
    DirectorServices services;
    services.makeGraphics = [] { return std::make_unique<NullGraphics>(); };
    return Director::createInstance(std::move(services));
}

}  // namespace engine::testing
