/*
 * Reads the limits and the extension list once in init, but asks GL for the vendor, renderer and
 * version strings on each call, so both need a current context.
 */
#include "engine/renderer/backend/opengl/DeviceInfoGL.h"

#include <GL/glew.h>

#include "engine/renderer/backend/opengl/UtilsGL.h"

namespace engine::backend {
namespace {

const char* glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    // glGetString returns null on an error, and building a std::string from null is undefined, so
    // callers get an empty string instead.
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

bool DeviceInfoGL::init() {
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &_maxAttributes);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &_maxTextureSize);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &_maxTextureUnits);
    _glExtensions = glText(GL_EXTENSIONS);
    return true;
}

const char* DeviceInfoGL::vendor() const { return glText(GL_VENDOR); }

const char* DeviceInfoGL::renderer() const { return glText(GL_RENDERER); }

const char* DeviceInfoGL::version() const { return glText(GL_VERSION); }

bool DeviceInfoGL::checkForFeatureSupported(FeatureType feature) const {
    // Searches the copy saved by init, so before init no extension is listed.
    return gl::isFeatureInExtensions(feature, _glExtensions);
}

}  // namespace engine::backend
