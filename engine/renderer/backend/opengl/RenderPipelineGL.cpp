/*
 * Holds a reference to the program of the current pipeline and sends the blend state and colour
 * mask to GL at once. The program is swapped only when it differs from the stored one, whereas
 * blending and the mask are set again on each update without comparing them to earlier values.
 * update does not call glUseProgram, so whoever draws with program() has to make it current.
 */
#include "engine/renderer/backend/opengl/RenderPipelineGL.h"

#include <GL/glew.h>

#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/opengl/ProgramGL.h"
#include "engine/renderer/backend/opengl/UtilsGL.h"

namespace engine::backend {

RenderPipelineGL::~RenderPipelineGL() {
    if (_programGL) {
        _programGL->release();
    }
}

void RenderPipelineGL::update(const PipelineDescriptor& pipeline, const RenderPassDescriptor&) {
    // Without a program state this is null; the old program is then released and program() returns
    // null.
    auto* program =
        pipeline.programState ? static_cast<ProgramGL*>(pipeline.programState->program()) : nullptr;
    if (program != _programGL) {
        if (program) {
            // This reference is given back by the next swap or by the destructor.
            program->retain();
        }
        if (_programGL) {
            _programGL->release();
        }
        _programGL = program;
    }

    const BlendDescriptor& blend = pipeline.blendDescriptor;
    if (blend.blendEnabled) {
        glEnable(GL_BLEND);
        glBlendEquationSeparate(gl::toGLBlendOperation(blend.rgbBlendOperation),
                                gl::toGLBlendOperation(blend.alphaBlendOperation));
        glBlendFuncSeparate(gl::toGLBlendFactor(blend.sourceRGBBlendFactor),
                            gl::toGLBlendFactor(blend.destinationRGBBlendFactor),
                            gl::toGLBlendFactor(blend.sourceAlphaBlendFactor),
                            gl::toGLBlendFactor(blend.destinationAlphaBlendFactor));
    } else {
        glDisable(GL_BLEND);
    }
    // Set outside the blend branch because GL applies the mask whether or not blending is enabled.
    // It also limits which channels a later glClear writes.
    glColorMask((blend.writeMask & ColorWriteMask::Red) != 0, (blend.writeMask & ColorWriteMask::Green) != 0,
                (blend.writeMask & ColorWriteMask::Blue) != 0,
                (blend.writeMask & ColorWriteMask::Alpha) != 0);
}

}  // namespace engine::backend
