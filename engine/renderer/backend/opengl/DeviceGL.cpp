/*
 * Builds the GL objects behind the abstract backend interface, so callers work with base-class
 * pointers. The single device is created on the first call to Device::instance, and its
 * constructor queries GL limits, so a context has to be current by then. The depth-stencil factory
 * returns an autoreleased object, while the other factories hand back the result of a plain new.
 */
#include "engine/renderer/backend/opengl/DeviceGL.h"

#include "engine/renderer/backend/opengl/BufferGL.h"
#include "engine/renderer/backend/opengl/CommandBufferGL.h"
#include "engine/renderer/backend/opengl/DepthStencilStateGL.h"
#include "engine/renderer/backend/opengl/DeviceInfoGL.h"
#include "engine/renderer/backend/opengl/ProgramGL.h"
#include "engine/renderer/backend/opengl/RenderPipelineGL.h"
#include "engine/renderer/backend/opengl/ShaderModuleGL.h"
#include "engine/renderer/backend/opengl/TextureGL.h"

namespace engine::backend {

Device* Device::instance() {
    // Initialised once, on the first call, and not deleted here, so the device lasts until the
    // process ends.
    static Device* device = new DeviceGL();
    return device;
}

DeviceGL::DeviceGL() {
    auto* info = new DeviceInfoGL();
    if (info->init()) {
        // Stored only after init succeeds, so a failed init leaves no half-filled info object
        // behind.
        _deviceInfo = info;
    } else {
        delete info;
    }
}

CommandBuffer* DeviceGL::newCommandBuffer() { return new CommandBufferGL(); }

Buffer* DeviceGL::newBuffer(unsigned size, BufferType type, BufferUsage usage) {
    return new BufferGL(size, type, usage);
}

TextureBackend* DeviceGL::newTexture(const TextureDescriptor& descriptor) {
    switch (descriptor.textureType) {
        case TextureType::Texture2D:
            return new Texture2DGL(descriptor);
        case TextureType::TextureCube:
            return new TextureCubeGL(descriptor);
    }
    // Reached when textureType holds neither of the listed values; the caller then gets null.
    return nullptr;
}

DepthStencilState* DeviceGL::createDepthStencilState(const DepthStencilDescriptor& descriptor) {
    auto* state = new DepthStencilStateGL(descriptor);
    // The autorelease pool drops this reference later, so a caller that keeps the state has to
    // retain it.
    state->autorelease();
    return state;
}

RenderPipeline* DeviceGL::newRenderPipeline() { return new RenderPipelineGL(); }

Program* DeviceGL::newProgram(const std::string& vertexSource, const std::string& fragmentSource) {
    return new ProgramGL(vertexSource, fragmentSource);
}

ShaderModule* DeviceGL::newShaderModule(ShaderStage stage, const std::string& source) {
    return new ShaderModuleGL(stage, source);
}

}  // namespace engine::backend
