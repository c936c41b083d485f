// Binds the program of a pipeline descriptor and applies its blend state and colour mask.
#pragma once

#include "engine/renderer/backend/RenderPipeline.h"

namespace engine::backend {

class ProgramGL;

class RenderPipelineGL final : public RenderPipeline {
public:
    RenderPipelineGL() = default;
    ~RenderPipelineGL() override;

    void update(const PipelineDescriptor& pipeline, const RenderPassDescriptor& renderPass) override;

    ProgramGL* program() const { return _programGL; }

private:
    ProgramGL* _programGL = nullptr;
};

}  // namespace engine::backend
