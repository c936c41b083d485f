// A linked GLSL program with the reflection of its uniforms and attributes.
#pragma once

#include <GL/glew.h>

#include <array>
#include <string>
#include <unordered_map>

#include "engine/renderer/backend/Program.h"

namespace engine::backend {

class ShaderModuleGL;

// Owns the GL program object and one reference on each shader module it obtained; the destructor
// gives them back. The reflection tables are filled during construction and are not rebuilt
// afterwards.
class ProgramGL final : public Program {
public:
    ProgramGL(const std::string& vertexShader, const std::string& fragmentShader);
    ~ProgramGL() override;

    UniformLocation uniformLocation(BuiltinUniform name) const override;
    UniformLocation uniformLocation(const std::string& name) const override;
    int attributeLocation(BuiltinAttribute name) const override;
    int attributeLocation(const std::string& name) const override;
    // Both stages report the same value because a linked GL program has one uniform location space
    // for all its stages.
    int maxVertexLocation() const override { return _maxLocation; }
    int maxFragmentLocation() const override { return _maxLocation; }
    std::unordered_map<std::string, AttributeBindInfo> activeAttributes() const override;
    // The offsets of both stages run through one buffer, so the stage makes no difference.
    unsigned uniformBufferSize(ShaderStage) const override { return _totalBufferSize; }
    UniformInfo activeUniformInfo(ShaderStage stage, int location) const override;
    const std::unordered_map<std::string, UniformInfo>& allActiveUniformInfo(ShaderStage) const override {
        return _activeUniformInfos;
    }

    // 0 when the stages did not compile or link.
    GLuint handler() const { return _program; }

private:
    void compileProgram();
    void computeUniformInfos();
    void computeBuiltinLocations();
    // Not const, because looking up a missing name inserts an entry into _activeUniformInfos.
    int bufferOffsetOf(const std::string& name);

    GLuint _program = 0;
    ShaderModuleGL* _vertexShaderModule = nullptr;
    ShaderModuleGL* _fragmentShaderModule = nullptr;
    std::unordered_map<std::string, UniformInfo> _activeUniformInfos;
    unsigned _totalBufferSize = 0;
    // One past the highest active uniform location, or -1 when the program was not built or has no
    // active uniforms.
    int _maxLocation = -1;
    std::array<UniformLocation, kBuiltinUniformCount> _builtinUniformLocation{};
    // Each element needs its own -1: if kBuiltinAttributeCount grew, the added elements would
    // start at 0, which is a valid attribute location.
    std::array<int, kBuiltinAttributeCount> _builtinAttributeLocation{-1, -1, -1, -1, -1, -1};
};

}  // namespace engine::backend
