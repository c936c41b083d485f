/*
 * Compiles one shader stage in the constructor and keeps its GL name, or 0 if creation or
 * compilation failed, so the destructor deletes only a shader that compiled.
 */
#include "engine/renderer/backend/opengl/ShaderModuleGL.h"

namespace engine::backend {

ShaderModuleGL::ShaderModuleGL(ShaderStage stage, const std::string& source) : ShaderModule(stage, source) {
    // Any stage other than Vertex is compiled as a fragment shader.
    _shader = glCreateShader(stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    if (!_shader) {
        return;
    }
    const GLchar* text = _source.c_str();
    // A null length array tells GL that the text ends at its terminator.
    glShaderSource(_shader, 1, &text, nullptr);
    glCompileShader(_shader);
    GLint status = GL_FALSE;
    glGetShaderiv(_shader, GL_COMPILE_STATUS, &status);
    if (!status) {
        glDeleteShader(_shader);
        _shader = 0;
    }
}

ShaderModuleGL::~ShaderModuleGL() {
    if (_shader) {
        glDeleteShader(_shader);
    }
}

}  // namespace engine::backend
