// What a render pass draws into and which buffers it clears first.
#pragma once

#include <array>

namespace engine::backend {

class TextureBackend;

struct RenderPassDescriptor {
    float clearDepthValue = 0.0f;
    float clearStencilValue = 0.0f;
    std::array<float, 4> clearColorValue{0.0f, 0.0f, 0.0f, 0.0f};
    bool needColorAttachment = true;
    bool depthTestEnabled = false;
    bool stencilTestEnabled = false;
    bool needClearColor = false;
    bool needClearDepth = false;
    bool needClearStencil = false;
    // Not owned; null means the window's framebuffer.
    TextureBackend* depthAttachmentTexture = nullptr;
    TextureBackend* stencilAttachmentTexture = nullptr;
    TextureBackend* colorAttachmentTexture = nullptr;
};

}  // namespace engine::backend
