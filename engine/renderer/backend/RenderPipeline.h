// The program and blend state of the next draws.
#pragma once

#include "engine/base/Ref.h"
#include "engine/renderer/backend/RenderPassDescriptor.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

class ProgramState;

struct PipelineDescriptor {
    ProgramState* programState = nullptr;  // not owned
    BlendDescriptor blendDescriptor;
};

class RenderPipeline : public Ref {
public:
    ~RenderPipeline() override = default;

    // Takes the program of pipeline.programState and applies blending and the colour mask.
    virtual void update(const PipelineDescriptor& pipeline, const RenderPassDescriptor& renderPass) = 0;
};

}  // namespace engine::backend
