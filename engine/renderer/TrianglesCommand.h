// A command that draws a borrowed triangle list. The renderer merges consecutive triangles
// commands with equal material ids into one indexed draw.
#pragma once

#include <cstdint>

#include "engine/renderer/DrawTypes.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/ProgramState.h"

namespace engine {

namespace backend {
class TextureBackend;
}

class Texture2D;

// Hash of the backend texture, the program type and the blend factors: two commands may share
// a draw only when these agree.
std::uint32_t computeMaterialId(const backend::TextureBackend* texture, backend::ProgramType programType,
                                const BlendFunc& blend);

// The renderer's batch copy: positions go through the transform (w = 1), colours and texture
// coordinates are copied as they are. Nodes that keep their vertices in the renderer's space
// use it too, so both give the same bits.
void copyTransformedVertices(const PosColorTexVertex* source, std::uint32_t count, const Matrix4& transform,
                             PosColorTexVertex* target);

class TrianglesCommand : public RenderCommand {
public:
    TrianglesCommand() : RenderCommand(RenderCommandKind::Triangles) {}

    // The pipeline descriptor must already hold the program state: the program type is read
    // from it. An index count that is not a multiple of 3 is cut down to whole triangles. The
    // material is recomputed only when the program type, the texture or the blend function
    // changed since the last init.
    void init(float globalOrder, backend::TextureBackend* texture, const BlendFunc& blend,
              const TriangleList& triangles, const Matrix4& modelView, unsigned flags);
    // Draws with the texture's backend texture; a texture with a separate alpha texture is
    // marked as such.
    void init(float globalOrder, const Texture2D* texture, const BlendFunc& blend,
              const TriangleList& triangles, const Matrix4& modelView, unsigned flags);
    // For vertices that are already in the renderer's space, transformed by modelView: the
    // renderer copies them as they are, and the command's own modelView becomes the identity.
    // modelView still gives a 3D command its depth. Inline: a sprite calls it at every draw.
    void initTransformed(float globalOrder, backend::TextureBackend* texture, bool hasAlphaTexture,
                         const BlendFunc& blend, const TriangleList& triangles, const Matrix4& modelView,
                         unsigned flags) {
        if (!_verticesTransformed) {
            _verticesTransformed = true;
            _modelView = Matrix4::IDENTITY;
        }
        prepare(globalOrder, texture, blend, triangles, modelView, flags);
        _hasAlphaTexture = hasAlphaTexture;
    }
    bool verticesTransformed() const { return _verticesTransformed; }

    // The next init recomputes the material even if nothing it is made of changed: for a
    // caller that changed what the material depends on behind the command's back (its
    // program state or whether it batches).
    void forgetMaterial() { _materialStale = true; }

    std::uint32_t materialId() const { return _materialId; }
    const TriangleList& triangles() const { return _triangles; }
    std::uint32_t vertexCount() const { return _triangles.vertexCount; }
    std::uint32_t indexCount() const { return _triangles.indexCount; }
    const PosColorTexVertex* vertices() const { return _triangles.vertices; }
    const std::uint16_t* indices() const { return _triangles.indices; }
    bool hasAlphaTexture() const { return _hasAlphaTexture; }
    const BlendFunc& blendFunc() const { return _blendFunc; }
    backend::ProgramType programType() const { return _programType; }
    backend::TextureBackend* texture() const { return _texture; }

protected:
    std::uint32_t _materialId = 0;
    TriangleList _triangles;
    bool _hasAlphaTexture = false;
    BlendFunc _blendFunc = BlendFunc::Disable;
    backend::ProgramType _programType = backend::ProgramType::Custom;
    backend::TextureBackend* _texture = nullptr;
    bool _materialStale = false;
    bool _verticesTransformed = false;

private:
    // Everything an init does but store modelView; inline, as the visit calls it for every
    // sprite of every frame.
    void prepare(float globalOrder, backend::TextureBackend* texture, const BlendFunc& blend,
                 const TriangleList& triangles, const Matrix4& modelView, unsigned flags) {
        RenderCommand::init(globalOrder, modelView, flags);
        _triangles = triangles;
        _triangles.indexCount -= _triangles.indexCount % 3;
        const backend::ProgramType programType = programTypeOfPipeline();
        if (_materialStale || programType != _programType || texture != _texture || blend != _blendFunc) {
            applyMaterial(programType, texture, blend);
        }
    }
    // A command without a program state is treated like one with a custom program: never batched.
    backend::ProgramType programTypeOfPipeline() const {
        const backend::ProgramState* state = _pipelineDescriptor.programState;
        if (state == nullptr || state->program() == nullptr) {
            return backend::ProgramType::Custom;
        }
        return state->program()->programType();
    }
    void applyMaterial(backend::ProgramType programType, backend::TextureBackend* texture,
                       const BlendFunc& blend);
};

}  // namespace engine
