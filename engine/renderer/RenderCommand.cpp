#include "engine/renderer/RenderCommand.h"

#include "engine/renderer/RenderCamera.h"

namespace engine {

void RenderCommand::init(float globalOrder, const Matrix4& modelView, unsigned flags) {
    _globalOrder = globalOrder;
    if (flags & kVisitFlagRenderAs3D) {
        if (const RenderCamera* camera = RenderCamera::visiting()) {
            _depth = camera->depthInView(modelView);
        }
        _is3D = true;
    } else {
        _depth = 0.0f;
        _is3D = false;
    }
}

void RenderCommand::enableBlend(const BlendFunc& blend) {
    backend::BlendDescriptor& blendDescriptor = _pipelineDescriptor.blendDescriptor;
    blendDescriptor.blendEnabled = true;
    blendDescriptor.sourceRGBBlendFactor = blend.source;
    blendDescriptor.sourceAlphaBlendFactor = blend.source;
    blendDescriptor.destinationRGBBlendFactor = blend.destination;
    blendDescriptor.destinationAlphaBlendFactor = blend.destination;
}

}  // namespace engine
