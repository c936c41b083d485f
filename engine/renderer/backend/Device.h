// Creates every GPU object; one device per process, made on first use.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

class Buffer;
class CommandBuffer;
class DepthStencilState;
class DeviceInfo;
class Program;
class RenderPipeline;
class ShaderModule;
class TextureBackend;
struct TextureDescriptor;

class Device : public Ref {
public:
    // The process-wide device, created with its device information on first use.
    static Device* instance();

    ~Device() override;

    // Everything below returns an object with one reference owned by the caller, except
    // createDepthStencilState, whose result is autoreleased and lives until the frame ends.
    virtual CommandBuffer* newCommandBuffer() = 0;
    virtual Buffer* newBuffer(unsigned size, BufferType type, BufferUsage usage) = 0;
    // A 2D texture for TextureType::Texture2D, a cube map for TextureCube, otherwise null.
    virtual TextureBackend* newTexture(const TextureDescriptor& descriptor) = 0;
    virtual DepthStencilState* createDepthStencilState(const DepthStencilDescriptor& descriptor) = 0;
    virtual RenderPipeline* newRenderPipeline() = 0;
    virtual void setFrameBufferOnly(bool frameBufferOnly) = 0;
    virtual Program* newProgram(const std::string& vertexSource, const std::string& fragmentSource) = 0;
    // Compiles directly; callers that want sharing go through ShaderCache.
    virtual ShaderModule* newShaderModule(ShaderStage stage, const std::string& source) = 0;

    // Null when the device information could not be initialised: limits and features are then
    // unavailable.
    DeviceInfo* deviceInfo() const { return _deviceInfo; }

protected:
    Device() = default;

    DeviceInfo* _deviceInfo = nullptr;
};

}  // namespace engine::backend
