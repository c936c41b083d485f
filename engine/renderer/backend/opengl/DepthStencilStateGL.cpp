/*
 * Turns a stored depth-stencil descriptor into immediate GL calls. The depth test, write mask and
 * comparison are set first, then the stencil test; the stencil functions, operations and write
 * masks follow only when that test is enabled. Faces with equal settings share one set of calls,
 * otherwise each face is set separately. The reference values come from the caller at each apply,
 * not from the descriptor.
 */
#include "engine/renderer/backend/opengl/DepthStencilStateGL.h"

#include <GL/glew.h>

#include "engine/renderer/backend/opengl/UtilsGL.h"

namespace engine::backend {
namespace {

void applyStencilFace(GLenum face, const StencilDescriptor& stencil, unsigned reference) {
    glStencilFuncSeparate(face, gl::toGLComparisonFunction(stencil.stencilCompareFunction),
                          static_cast<GLint>(reference), stencil.readMask);
}

void applyStencilOperations(GLenum face, const StencilDescriptor& stencil) {
    glStencilOpSeparate(face, gl::toGLStencilOperation(stencil.stencilFailureOperation),
                        gl::toGLStencilOperation(stencil.depthFailureOperation),
                        gl::toGLStencilOperation(stencil.depthStencilPassOperation));
}

}  // namespace

void DepthStencilStateGL::apply(unsigned referenceFront, unsigned referenceBack) const {
    gl::setCapability(GL_DEPTH_TEST, _descriptor.depthTestEnabled);
    // The mask also governs glClear: with GL_FALSE a later depth clear leaves the buffer
    // unchanged.
    glDepthMask(_descriptor.depthWriteEnabled ? GL_TRUE : GL_FALSE);
    glDepthFunc(gl::toGLComparisonFunction(_descriptor.depthCompareFunction));

    gl::setCapability(GL_STENCIL_TEST, _descriptor.stencilTestEnabled);
    if (!_descriptor.stencilTestEnabled) {
        return;
    }
    const StencilDescriptor& front = _descriptor.frontFaceStencil;
    const StencilDescriptor& back = _descriptor.backFaceStencil;
    // The non-separate GL calls set front and back together. referenceBack is ignored on this
    // path, so with references 1 and 2 both faces compare against 1.
    if (_isBackFrontStencilEqual) {
        glStencilFunc(gl::toGLComparisonFunction(front.stencilCompareFunction),
                      static_cast<GLint>(referenceFront), front.readMask);
        glStencilOp(gl::toGLStencilOperation(front.stencilFailureOperation),
                    gl::toGLStencilOperation(front.depthFailureOperation),
                    gl::toGLStencilOperation(front.depthStencilPassOperation));
        glStencilMask(front.writeMask);
        return;
    }
    applyStencilFace(GL_BACK, back, referenceBack);
    applyStencilFace(GL_FRONT, front, referenceFront);
    applyStencilOperations(GL_BACK, back);
    applyStencilOperations(GL_FRONT, front);
    glStencilMaskSeparate(GL_BACK, back.writeMask);
    glStencilMaskSeparate(GL_FRONT, front.writeMask);
}

void DepthStencilStateGL::reset() {
    // Only the two tests are switched off; the depth mask, the functions and the stencil masks
    // keep the values they had.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
}

}  // namespace engine::backend
