/*
 * Keeps what one user of a program feeds it: uniform bytes, textures by location and callbacks.
 * Locations come from the program; setUniform writes into a buffer sized by that program, and
 * setTexture fills one map for each stage. The state holds a reference to its program, and each
 * TextureInfo holds one to each of its textures, so both stay alive while they are bound.
 */
#include "engine/renderer/backend/ProgramState.h"

#include <cstring>

#include "engine/platform/Log.h"
#include "engine/renderer/backend/Texture.h"

namespace engine::backend {

TextureInfo::TextureInfo(std::vector<uint32_t> units, std::vector<TextureBackend*> textures)
    : _units(std::move(units)), _textures(std::move(textures)) {
    retainTextures();
}

TextureInfo::TextureInfo(const TextureInfo& other) : _units(other._units), _textures(other._textures) {
    retainTextures();
}

TextureInfo& TextureInfo::operator=(const TextureInfo& other) {
    if (this != &other) {
        // The copy retains the new textures before the move releases the old ones, so a texture
        // found in both survives.
        TextureInfo copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TextureInfo::TextureInfo(TextureInfo&& other) noexcept
    : _units(std::move(other._units)), _textures(std::move(other._textures)) {
    // The references went along with the pointers; the emptied source must not release them again.
    other._textures.clear();
}

TextureInfo& TextureInfo::operator=(TextureInfo&& other) noexcept {
    if (this != &other) {
        releaseTextures();
        _units = std::move(other._units);
        _textures = std::move(other._textures);
        other._textures.clear();
    }
    return *this;
}

TextureInfo::~TextureInfo() { releaseTextures(); }

void TextureInfo::retainTextures() {
    for (TextureBackend* texture : _textures) {
        if (texture) {
            texture->retain();
        }
    }
}

void TextureInfo::releaseTextures() {
    for (TextureBackend* texture : _textures) {
        if (texture) {
            texture->release();
        }
    }
    // Without the clear, a second call would release the same references twice.
    _textures.clear();
}

ProgramState::ProgramState(Program* program)
    : _program(program),
      _vertexUniformBuffer(program ? program->uniformBufferSize(ShaderStage::Vertex) : 0, 0),
      _vertexLayout(std::make_shared<VertexLayout>()) {
    if (_program) {
        _program->retain();
    }
}

// Ref is built afresh, so the copy starts with its own reference count. The uniform bytes are
// duplicated, but the vertex layout is shared: a change to it shows in both states.
ProgramState::ProgramState(const ProgramState& other)
    : Ref(),
      _program(other._program),
      _vertexUniformBuffer(other._vertexUniformBuffer),
      _fragmentUniformBuffer(other._fragmentUniformBuffer),
      _vertexTextureInfos(other._vertexTextureInfos),
      _fragmentTextureInfos(other._fragmentTextureInfos),
      _vertexLayout(other._vertexLayout) {
    if (_program) {
        _program->retain();
    }
}

ProgramState::~ProgramState() {
    if (_program) {
        _program->release();
    }
}

ProgramState* ProgramState::clone() const { return new ProgramState(*this); }

UniformLocation ProgramState::uniformLocation(const std::string& name) const {
    return _program ? _program->uniformLocation(name) : UniformLocation{};
}

UniformLocation ProgramState::uniformLocation(BuiltinUniform name) const {
    return _program ? _program->uniformLocation(name) : UniformLocation{};
}

int ProgramState::attributeLocation(BuiltinAttribute name) const {
    return _program ? _program->attributeLocation(name) : -1;
}

int ProgramState::attributeLocation(const std::string& name) const {
    return _program ? _program->attributeLocation(name) : -1;
}

void ProgramState::setUniform(const UniformLocation& location, const void* data, std::size_t size) {
    if (location.shaderStage == ShaderStage::Fragment || location.location[0] < 0) {
        return;
    }
    const int offset = location.location[1];
    const std::size_t capacity = _vertexUniformBuffer.size();
    // The offset is checked first, so the subtraction cannot wrap: with 64 bytes and offset 48, up
    // to 16 bytes fit.
    if (offset < 0 || static_cast<std::size_t>(offset) > capacity ||
        size > capacity - static_cast<std::size_t>(offset)) {
        writeLog("ProgramState::setUniform: %zu bytes at offset %d do not fit in the %zu-byte uniform buffer",
                 size, offset, capacity);
        return;
    }
    // An empty write may come with null pointers, which memcpy does not allow even for zero bytes.
    if (size != 0) {
        std::memcpy(_vertexUniformBuffer.data() + offset, data, size);
    }
}

void ProgramState::setTexture(const UniformLocation& location, uint32_t unit, TextureBackend* texture) {
    const auto bind = [&](std::unordered_map<int, TextureInfo>& infos, int key) {
        if (key < 0) {
            return;
        }
        // The temporary retains the texture before the slot releases its old one, so binding the
        // same texture again cannot destroy it.
        infos[key] = TextureInfo({unit}, {texture});
    };
    switch (location.shaderStage) {
        case ShaderStage::Vertex:
            bind(_vertexTextureInfos, location.location[0]);
            break;
        case ShaderStage::Fragment:
            bind(_fragmentTextureInfos, location.location[1]);
            break;
        // A sampler used by both stages has a location in each, so the unit and texture go into
        // both maps.
        case ShaderStage::VertexAndFragment:
            bind(_vertexTextureInfos, location.location[0]);
            bind(_fragmentTextureInfos, location.location[1]);
            break;
    }
}

void ProgramState::setCallbackUniform(const UniformLocation& location, UniformCallback callback) {
    // A second callback for the same location replaces the first.
    _callbackUniforms[location] = std::move(callback);
}

// The pointer leads into the state's own storage: it must not outlive the state, and later
// setUniform calls show through it.
std::pair<const char*, std::size_t> ProgramState::vertexUniformBuffer() const {
    return {_vertexUniformBuffer.data(), _vertexUniformBuffer.size()};
}

std::pair<const char*, std::size_t> ProgramState::fragmentUniformBuffer() const {
    return {_fragmentUniformBuffer.data(), _fragmentUniformBuffer.size()};
}

}  // namespace engine::backend
