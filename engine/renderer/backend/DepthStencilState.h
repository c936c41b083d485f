// Depth and stencil settings of a draw.
#pragma once

#include "engine/base/Ref.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

class DepthStencilState : public Ref {
 public:
  ~DepthStencilState() override = default;

  const DepthStencilDescriptor& descriptor() const { return descriptor_; }
  // True when the front and back stencil descriptors agree in every field.
  bool isBackFrontStencilEqual() const { return isBackFrontStencilEqual_; }

 protected:
  explicit DepthStencilState(const DepthStencilDescriptor& descriptor)
      : descriptor_(descriptor), isBackFrontStencilEqual_(descriptor.backFaceStencil == descriptor.frontFaceStencil) {}

  DepthStencilDescriptor descriptor_;
  bool isBackFrontStencilEqual_ = false;
};

}  // namespace engine::backend
