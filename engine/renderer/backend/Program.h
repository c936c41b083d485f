// A linked pair of shader stages with the reflection the engine needs to feed it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

// The built-in programs of the program cache; Custom marks every other program.
enum class ProgramType : uint32_t {
    ColorDisc = 0,
    ColorPoint = 1,
    PositionColor = 2,
    PositionOnly = 3,
    UniformColor = 4,
    PositionTexture = 5,
    PositionTextureColor = 6,
    TextureColorAlphaTest = 7,
    TextAlpha = 8,
    TextEffect = 9,
    TextDistanceFieldGlow = 10,
    TextDistanceField = 11,
    RadialGradient = 12,
    SeparateAlphaTexture = 13,
    SeparateAlphaTextureGray = 14,
    GrayScale = 15,
    DepthClear = 16,
    Terrain = 17,
    LineColor3D = 18,
    Skybox = 19,
    SkinnedTexture = 20,
    SkinnedLitTexture = 21,
    LitTexture = 22,
    LitColor = 23,
    Texture3D = 24,
    Color3D = 25,
    NormalMappedLitTexture = 26,
    SkinnedNormalMappedLitTexture = 27,
    ParticleTexture = 28,
    ParticleColor = 29,
    Custom = 30,
};

inline constexpr uint32_t kBuiltinProgramCount = 30;

// Uniforms the engine looks up by itself ("u_MVPMatrix", "u_texture", ...).
enum class BuiltinUniform : uint32_t {
    MvpMatrix = 0,
    Texture = 1,
    Texture1 = 2,
    TextColor = 5,
    EffectType = 6,
    EffectColor = 7,
};
inline constexpr std::size_t kBuiltinUniformCount = 8;

// Attributes the engine looks up by itself ("a_position", "a_color", "a_texCoord").
enum class BuiltinAttribute : uint32_t {
    Position = 0,
    Color = 1,
    TexCoord = 2,
};
inline constexpr std::size_t kBuiltinAttributeCount = 6;

class Program : public Ref {
public:
    ~Program() override = default;

    virtual UniformLocation uniformLocation(BuiltinUniform name) const = 0;
    virtual UniformLocation uniformLocation(const std::string& name) const = 0;
    virtual int attributeLocation(BuiltinAttribute name) const = 0;
    virtual int attributeLocation(const std::string& name) const = 0;
    virtual int maxVertexLocation() const = 0;
    virtual int maxFragmentLocation() const = 0;
    virtual std::unordered_map<std::string, AttributeBindInfo> activeAttributes() const = 0;
    // Bytes of the uniform buffer a program state of this program needs for the stage.
    virtual unsigned uniformBufferSize(ShaderStage stage) const = 0;
    virtual UniformInfo activeUniformInfo(ShaderStage stage, int location) const = 0;
    virtual const std::unordered_map<std::string, UniformInfo>& allActiveUniformInfo(
        ShaderStage stage) const = 0;

    const std::string& vertexShader() const { return _vertexShader; }
    const std::string& fragmentShader() const { return _fragmentShader; }
    ProgramType programType() const { return _programType; }
    void setProgramType(ProgramType type) { _programType = type; }

protected:
    Program(std::string vertexShader, std::string fragmentShader);

    std::string _vertexShader;
    std::string _fragmentShader;
    ProgramType _programType = ProgramType::Custom;
};

}  // namespace engine::backend
