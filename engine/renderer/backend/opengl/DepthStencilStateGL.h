// Applies a depth-stencil descriptor to the GL state before a draw.
#pragma once

#include "engine/renderer/backend/DepthStencilState.h"

namespace engine::backend {

class DepthStencilStateGL final : public DepthStencilState {
public:
    explicit DepthStencilStateGL(const DepthStencilDescriptor& descriptor) : DepthStencilState(descriptor) {}

    void apply(unsigned referenceFront, unsigned referenceBack) const;
    // The state of a draw that has no depth-stencil state: both tests off.
    static void reset();
};

}  // namespace engine::backend
