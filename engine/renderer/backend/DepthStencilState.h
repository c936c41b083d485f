// Depth and stencil settings of a draw.
#pragma once

#include "engine/base/Ref.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

class DepthStencilState : public Ref {
public:
    ~DepthStencilState() override = default;

    const DepthStencilDescriptor& descriptor() const { return _descriptor; }
    // True when the front and back stencil descriptors agree in every field.
    bool isBackFrontStencilEqual() const { return _isBackFrontStencilEqual; }

protected:
    explicit DepthStencilState(const DepthStencilDescriptor& descriptor)
        : _descriptor(descriptor),
          _isBackFrontStencilEqual(descriptor.backFaceStencil == descriptor.frontFaceStencil) {}

    DepthStencilDescriptor _descriptor;
    bool _isBackFrontStencilEqual = false;
};

}  // namespace engine::backend
