/*
 * Holds the less frequent parts of preparing a command: taking a 3D depth from the visiting camera
 * and writing blend factors into the pipeline descriptor.
 */
#include "engine/renderer/RenderCommand.h"

#include "engine/renderer/RenderCamera.h"

namespace engine {

void RenderCommand::initAs3D(const Matrix4& modelView) {
    if (const RenderCamera* camera = RenderCamera::visiting()) {
        _depth = camera->depthInView(modelView);
    }
    // Set even without a visiting camera; the command then sorts by its previous depth.
    _is3D = true;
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
