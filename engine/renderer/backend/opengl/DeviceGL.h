// Creates the OpenGL implementations of every backend object.
#pragma once

#include "engine/renderer/backend/Device.h"

namespace engine::backend {

class DeviceGL final : public Device {
public:
    // Queries GL for the device info, so a context has to be current.
    DeviceGL();

    CommandBuffer* newCommandBuffer() override;
    Buffer* newBuffer(unsigned size, BufferType type, BufferUsage usage) override;
    TextureBackend* newTexture(const TextureDescriptor& descriptor) override;
    // Returns an autoreleased object, unlike the functions named new; retain it to keep it.
    DepthStencilState* createDepthStencilState(const DepthStencilDescriptor& descriptor) override;
    RenderPipeline* newRenderPipeline() override;
    // Has no effect in this backend; the argument is ignored.
    void setFrameBufferOnly(bool) override {}
    Program* newProgram(const std::string& vertexSource, const std::string& fragmentSource) override;
    ShaderModule* newShaderModule(ShaderStage stage, const std::string& source) override;
};

}  // namespace engine::backend
