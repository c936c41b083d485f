// GL-free stand-ins for a program and a texture, for tests and benchmarks of the API-neutral
// backend types and of the renderer above them.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/Texture.h"

namespace engine::testing {

// A program without GPU code: a type for the material id, and a reflection that is whatever the
// test puts into uniforms; every uniform lives in the vertex stage's buffer as on OpenGL.
class FakeProgram final : public backend::Program {
public:
    explicit FakeProgram(backend::ProgramType type) : Program("", "") { setProgramType(type); }
    explicit FakeProgram(unsigned bufferSize) : Program("", ""), _bufferSize(bufferSize) {}

    backend::UniformLocation uniformLocation(backend::BuiltinUniform) const override { return {}; }
    backend::UniformLocation uniformLocation(const std::string& name) const override {
        const auto found = uniforms.find(name);
        if (found == uniforms.end()) {
            return {};
        }
        backend::UniformLocation location;
        location.location = {found->second.location, static_cast<int>(found->second.bufferOffset)};
        return location;
    }
    int attributeLocation(backend::BuiltinAttribute) const override { return -1; }
    int attributeLocation(const std::string&) const override { return -1; }
    int maxVertexLocation() const override { return -1; }
    int maxFragmentLocation() const override { return -1; }
    std::unordered_map<std::string, backend::AttributeBindInfo> activeAttributes() const override {
        return {};
    }
    unsigned uniformBufferSize(backend::ShaderStage) const override { return _bufferSize; }
    backend::UniformInfo activeUniformInfo(backend::ShaderStage, int) const override { return {}; }
    const std::unordered_map<std::string, backend::UniformInfo>& allActiveUniformInfo(
        backend::ShaderStage) const override {
        return uniforms;
    }

    std::unordered_map<std::string, backend::UniformInfo> uniforms;

private:
    unsigned _bufferSize = 0;
};

class FakeTexture final : public backend::Texture2DBackend {
public:
    FakeTexture() : Texture2DBackend(backend::TextureDescriptor{}) {}

    void updateSamplerDescriptor(const backend::SamplerDescriptor&) override {}
    void getBytes(unsigned, unsigned, unsigned, unsigned, bool,
                  const backend::TextureBytesCallback&) override {}
    void generateMipmaps() override {}
    void updateData(const uint8_t*, unsigned, unsigned, unsigned) override {}
    void updateCompressedData(const uint8_t*, unsigned, unsigned, unsigned, unsigned) override {}
    void updateSubData(unsigned, unsigned, unsigned, unsigned, unsigned, const uint8_t*) override {}
    void updateCompressedSubData(unsigned, unsigned, unsigned, unsigned, unsigned, unsigned,
                                 const uint8_t*) override {}
};

}  // namespace engine::testing
