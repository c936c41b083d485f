// The record a node hands to the renderer during the scene visit: its kind, its place in the
// frame's order and the pipeline state it draws with. Subclasses add geometry or a callback.
// Nodes own their commands and re-initialise them every frame; the renderer only borrows them
// until the end of Renderer::render.
#pragma once

#include <cstdint>

#include "engine/math/Matrix4.h"
#include "engine/renderer/DrawTypes.h"
#include "engine/renderer/backend/RenderPipeline.h"

namespace engine {

// Values 0, 1 and everything above 7 are skipped by the renderer; 4 is processed like 2.
enum class RenderCommandKind : std::int32_t {
    Unknown = 0,
    Quad = 1,
    Custom = 2,
    Group = 3,
    Mesh = 4,
    Triangles = 5,
    Callback = 6,
    CaptureScreen = 7,
};

// Visit flag of a node drawn in 3D: its command is sorted with the camera depth.
inline constexpr unsigned kVisitFlagRenderAs3D = 8;

class RenderCommand {
public:
    RenderCommand() = default;
    RenderCommand(const RenderCommand&) = delete;
    RenderCommand& operator=(const RenderCommand&) = delete;
    virtual ~RenderCommand() = default;

    // With kVisitFlagRenderAs3D in flags the command becomes 3D and takes its depth from the
    // visiting camera (keeping the previous depth when no camera is visiting); otherwise it is
    // 2D with depth 0. modelView is not stored here. Inline: every node that draws calls it
    // every frame.
    void init(float globalOrder, const Matrix4& modelView, unsigned flags) {
        _globalOrder = globalOrder;
        if ((flags & kVisitFlagRenderAs3D) != 0) {
            initAs3D(modelView);
        } else {
            _depth = 0.0f;
            _is3D = false;
        }
    }
    void init(float globalOrder) { _globalOrder = globalOrder; }

    RenderCommandKind kind() const { return _kind; }
    float globalOrder() const { return _globalOrder; }
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool transparent) { _isTransparent = transparent; }
    bool skipBatching() const { return _skipBatching; }
    void setSkipBatching(bool skip) { _skipBatching = skip; }
    bool is3D() const { return _is3D; }
    float depth() const { return _depth; }
    const Matrix4& modelView() const { return _modelView; }
    backend::PipelineDescriptor& pipelineDescriptor() { return _pipelineDescriptor; }
    const backend::PipelineDescriptor& pipelineDescriptor() const { return _pipelineDescriptor; }

protected:
    explicit RenderCommand(RenderCommandKind kind) : _kind(kind) {}

    void initAs3D(const Matrix4& modelView);
    // Turns blending on with the same factors for colour and alpha.
    void enableBlend(const BlendFunc& blend);

    RenderCommandKind _kind = RenderCommandKind::Unknown;
    float _globalOrder = 0.0f;
    bool _isTransparent = true;
    bool _skipBatching = false;
    bool _is3D = false;
    float _depth = 0.0f;
    // Before the matrix, so that with the fields above it fills the command's first 64 bytes:
    // a command that draws vertices already transformed is read without touching the matrix.
    backend::PipelineDescriptor _pipelineDescriptor;
    Matrix4 _modelView;
};

}  // namespace engine
