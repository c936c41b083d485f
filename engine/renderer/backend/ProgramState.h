// One user's uniform values, texture bindings and vertex layout for one program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/Types.h"
#include "engine/renderer/backend/VertexLayout.h"

namespace engine::backend {

class TextureBackend;

// The textures bound to one sampler uniform, with the texture unit of each. Holds one
// reference to every texture it lists.
class TextureInfo {
public:
    TextureInfo() = default;
    TextureInfo(std::vector<uint32_t> units, std::vector<TextureBackend*> textures);
    TextureInfo(const TextureInfo& other);
    TextureInfo& operator=(const TextureInfo& other);
    TextureInfo(TextureInfo&& other) noexcept;
    TextureInfo& operator=(TextureInfo&& other) noexcept;
    ~TextureInfo();

    const std::vector<uint32_t>& units() const { return _units; }
    const std::vector<TextureBackend*>& textures() const { return _textures; }

private:
    void retainTextures();
    void releaseTextures();

    std::vector<uint32_t> _units;
    std::vector<TextureBackend*> _textures;
};

class ProgramState : public Ref {
public:
    using UniformCallback = std::function<void(ProgramState*, const UniformLocation&)>;

    explicit ProgramState(Program* program);
    ~ProgramState() override;

    // A new state of the same program with copies of the uniform values and texture bindings
    // and the same vertex layout; callback uniforms are not copied.
    ProgramState* clone() const;

    Program* program() const { return _program; }
    UniformLocation uniformLocation(const std::string& name) const;
    UniformLocation uniformLocation(BuiltinUniform name) const;
    int attributeLocation(BuiltinAttribute name) const;
    int attributeLocation(const std::string& name) const;

    // Copies size bytes into the uniform buffer at the location's offset. A write that would not
    // fit in the buffer is refused with a log line.
    void setUniform(const UniformLocation& location, const void* data, std::size_t size);
    void setTexture(const UniformLocation& location, uint32_t unit, TextureBackend* texture);
    void setCallbackUniform(const UniformLocation& location, UniformCallback callback);

    const std::map<UniformLocation, UniformCallback>& callbackUniforms() const { return _callbackUniforms; }
    std::pair<const char*, std::size_t> vertexUniformBuffer() const;
    std::pair<const char*, std::size_t> fragmentUniformBuffer() const;
    const std::unordered_map<int, TextureInfo>& vertexTextureInfos() const { return _vertexTextureInfos; }
    const std::unordered_map<int, TextureInfo>& fragmentTextureInfos() const { return _fragmentTextureInfos; }
    VertexLayout* vertexLayout() const { return _vertexLayout.get(); }

private:
    ProgramState(const ProgramState& other);

    Program* _program = nullptr;
    std::map<UniformLocation, UniformCallback> _callbackUniforms;
    std::vector<char> _vertexUniformBuffer;
    // OpenGL keeps every uniform in the vertex buffer; this one stays empty.
    std::vector<char> _fragmentUniformBuffer;
    std::unordered_map<int, TextureInfo> _vertexTextureInfos;
    std::unordered_map<int, TextureInfo> _fragmentTextureInfos;
    std::shared_ptr<VertexLayout> _vertexLayout;
};

}  // namespace engine::backend
