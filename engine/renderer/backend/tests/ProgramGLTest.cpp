// Shader modules, the shader cache and program reflection on the real driver.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/ShaderCache.h"
#include "engine/renderer/backend/opengl/ProgramGL.h"
#include "engine/renderer/backend/opengl/ShaderModuleGL.h"
#include "engine/renderer/backend/tests/GLContextFixture.h"
#include "engine/renderer/shaders/BuiltinProgramSources.h"
#include "engine/testing/LogCapture.h"

namespace engine::backend {
namespace {

using engine::testing::GLContextTest;
using engine::testing::LogCapture;

// With the fragment source below, this gives the smallest program whose buffer layout can be
// worked out by hand: a mat4 of 64 bytes and a vec4 of 16 bytes, 80 in total.
constexpr const char* kColorVertex = R"(
attribute vec4 a_position;
uniform mat4 u_MVPMatrix;
void main() { gl_Position = u_MVPMatrix * a_position; }
)";

// The colour is used in the fragment stage only, yet the tests find it through the vertex stage's
// reflection, because GL lists uniforms for the linked program and not for each stage.
constexpr const char* kColorFragment = R"(
uniform vec4 u_color;
void main() { gl_FragColor = u_color; }
)";

// The caller owns one reference and must release it. A failed build still returns an object, with
// a handler of 0, so callers check the handler and not the pointer. The unchecked cast relies on
// the device being the OpenGL one.
ProgramGL* newProgram(const std::string& vertex, const std::string& fragment) {
    return static_cast<ProgramGL*>(Device::instance()->newProgram(vertex, fragment));
}

class ProgramGLTest : public GLContextTest {};

TEST_F(ProgramGLTest, EveryBuiltinProgramCompilesAndLinksForSeveralLightCounts) {
    // One light of each kind, none at all, and three unequal counts, so that sources which only
    // work with exactly one light or with equal counts are caught.
    const shaders::LightCounts lightCounts[] = {{1, 1, 1}, {0, 0, 0}, {3, 2, 4}};
    for (const shaders::LightCounts& lights : lightCounts) {
        for (const ProgramType type : shaders::kBuiltinProgramOrder) {
            // The point light count is enough to tell the three cases apart in a failure message,
            // as it is 1, 0 and 2.
            SCOPED_TRACE("program type " + std::to_string(static_cast<unsigned>(type)) + ", point lights " +
                         std::to_string(lights.point));
            const auto sources = shaders::builtinProgramSources(type, lights);
            ASSERT_TRUE(sources.has_value());
            // A fresh capture for each program ties any driver or engine message to the type and
            // light count in the trace.
            LogCapture log;
            ProgramGL* program = newProgram(sources->vertex, sources->fragment);
            EXPECT_NE(program->handler(), 0u);
            EXPECT_EQ(log.text(), "");
            program->release();
        }
    }
    EXPECT_FALSE(shaders::builtinProgramSources(ProgramType::Custom, {}).has_value());
}

TEST_F(ProgramGLTest, UniformBufferHoldsEachActiveUniformAtItsOwnOffset) {
    ProgramGL* program = newProgram(kColorVertex, kColorFragment);
    ASSERT_NE(program->handler(), 0u);
    // 64 bytes for the matrix plus 16 for the colour. Both stages report the same 80 because they
    // share the linked program's uniforms.
    EXPECT_EQ(program->uniformBufferSize(ShaderStage::Vertex), 80u);
    EXPECT_EQ(program->uniformBufferSize(ShaderStage::Fragment), 80u);

    const auto& uniforms = program->allActiveUniformInfo(ShaderStage::Vertex);
    const UniformInfo& matrix = uniforms.at("u_MVPMatrix");
    const UniformInfo& color = uniforms.at("u_color");
    EXPECT_EQ(matrix.type, static_cast<unsigned>(GL_FLOAT_MAT4));
    EXPECT_EQ(matrix.size, 64u);
    EXPECT_EQ(color.size, 16u);
    // GL chooses the order of active uniforms, so only the packing is fixed.
    EXPECT_EQ((std::set<unsigned>{matrix.bufferOffset, color.bufferOffset}), (std::set<unsigned>{0, 64}));
    EXPECT_EQ(matrix.bufferOffset == 0 ? color.bufferOffset : matrix.bufferOffset,
              matrix.bufferOffset == 0 ? matrix.size : color.size);
    EXPECT_FALSE(matrix.isArray);

    // A location is a pair: element 0 is the GL uniform location, element 1 the byte offset in the
    // uniform buffer.
    const UniformLocation byName = program->uniformLocation("u_color");
    EXPECT_EQ(byName.location[0], glGetUniformLocation(program->handler(), "u_color"));
    EXPECT_EQ(byName.location[1], static_cast<int>(color.bufferOffset));
    // An unknown name yields -1 in both elements, which ProgramState::setUniform then ignores.
    const UniformLocation missing = program->uniformLocation("u_nothing");
    EXPECT_EQ(missing.location[0], -1);
    EXPECT_EQ(missing.location[1], -1);

    // The enum lookup must lead to the same uniform as the reflection entry found by name.
    const UniformLocation builtinMatrix = program->uniformLocation(BuiltinUniform::MvpMatrix);
    EXPECT_EQ(builtinMatrix.location[0], matrix.location);
    EXPECT_EQ(builtinMatrix.location[1], static_cast<int>(matrix.bufferOffset));
    EXPECT_EQ(program->uniformLocation(BuiltinUniform::Texture).location[0], -1);
    // The value is a bound and not the highest index: with uniforms at locations 0 and 1 it has to
    // be at least 2.
    EXPECT_GE(program->maxVertexLocation(), std::max(matrix.location, color.location) + 1);
    program->release();
}

TEST_F(ProgramGLTest, SpriteProgramReportsItsBuiltinAttributesAndUniforms) {
    const auto sources = shaders::builtinProgramSources(ProgramType::PositionTextureColor, {});
    ProgramGL* program = newProgram(sources->vertex, sources->fragment);
    ASSERT_NE(program->handler(), 0u);

    // A set drops duplicates, so three entries at the end prove that the three attributes have
    // three different locations.
    std::set<int> locations;
    for (const BuiltinAttribute attribute :
         {BuiltinAttribute::Position, BuiltinAttribute::Color, BuiltinAttribute::TexCoord}) {
        const int location = program->attributeLocation(attribute);
        EXPECT_GE(location, 0);
        locations.insert(location);
    }
    EXPECT_EQ(locations.size(), 3u);
    // A value that stands for no built-in attribute gives -1, the same answer as for an attribute
    // the program lacks.
    EXPECT_EQ(program->attributeLocation(static_cast<BuiltinAttribute>(3)), -1);
    EXPECT_EQ(program->attributeLocation("a_color"), program->attributeLocation(BuiltinAttribute::Color));

    const auto attributes = program->activeAttributes();
    ASSERT_EQ(attributes.count("a_texCoord"), 1u);
    EXPECT_EQ(attributes.at("a_texCoord").type, static_cast<unsigned>(GL_FLOAT_VEC2));
    // Sizes are in bytes: two floats make 8 for the vec2, four make 16 for the vec4 position.
    EXPECT_EQ(attributes.at("a_texCoord").size, 8);
    EXPECT_EQ(attributes.at("a_position").size, 16);

    const UniformLocation texture = program->uniformLocation(BuiltinUniform::Texture);
    EXPECT_GE(texture.location[0], 0);
    // A sampler has a GL location but takes no room in the buffer, hence offset -1 and size 0.
    // That leaves the 64 bytes of the matrix as the whole buffer.
    EXPECT_EQ(texture.location[1], -1);
    EXPECT_EQ(program->uniformBufferSize(ShaderStage::Vertex), 64u);
    EXPECT_EQ(program->allActiveUniformInfo(ShaderStage::Vertex).at("u_texture").size, 0u);
    program->release();
}

TEST_F(ProgramGLTest, UniformArraysAreStoredUnderTheirBareName) {
    const auto sources = shaders::builtinProgramSources(ProgramType::SkinnedTexture, {});
    ProgramGL* program = newProgram(sources->vertex, sources->fragment);
    ASSERT_NE(program->handler(), 0u);
    const auto& uniforms = program->allActiveUniformInfo(ShaderStage::Vertex);
    // GL reports an active array as "u_matrixPalette[0]"; the map key has to lack the suffix or
    // lookups by the name used in the shader would miss.
    ASSERT_EQ(uniforms.count("u_matrixPalette"), 1u);
    const UniformInfo& palette = uniforms.at("u_matrixPalette");
    EXPECT_TRUE(palette.isArray);
    // count is the number of elements and size the bytes of one element, so the array takes count
    // * size = 180 * 16 = 2880 bytes.
    EXPECT_EQ(palette.count, 180);
    EXPECT_EQ(palette.size, 16u);
    ASSERT_EQ(uniforms.count("u_color"), 1u);
    EXPECT_FALSE(uniforms.at("u_color").isArray);
    // 2880 bytes of palette, 64 for a matrix and 16 for u_color: 2960 in total.
    EXPECT_EQ(program->uniformBufferSize(ShaderStage::Vertex), 180u * 16u + 64u + 16u);
    program->release();
}

TEST_F(ProgramGLTest, ACompileFailureLeavesAnEmptyProgramAndLogsNothing) {
    LogCapture log;
    // The fragment source is valid, so the failure comes from the vertex stage alone.
    ProgramGL* program = newProgram("void main() { this is not glsl }", kColorFragment);
    EXPECT_EQ(program->handler(), 0u);
    EXPECT_EQ(program->uniformBufferSize(ShaderStage::Vertex), 0u);
    EXPECT_TRUE(program->allActiveUniformInfo(ShaderStage::Vertex).empty());
    // Lookups on a program that was never linked must answer "not found" like any missing name, so
    // callers need no special case.
    EXPECT_EQ(program->uniformLocation(BuiltinUniform::MvpMatrix).location[0], -1);
    EXPECT_EQ(program->attributeLocation(BuiltinAttribute::Position), -1);
    EXPECT_EQ(log.text(), "");
    program->release();
}

TEST_F(ProgramGLTest, ALinkFailureIsLoggedAndLeavesNoProgram) {
    LogCapture log;
    // The fragment stage reads a varying the vertex stage never declares.
    ProgramGL* program =
        newProgram(kColorVertex, "varying vec4 v_missing;\nvoid main() { gl_FragColor = v_missing; }\n");
    // Each stage compiles by itself; the mismatch shows only at link time. Unlike a compile
    // failure, this one is logged by the program.
    EXPECT_EQ(program->handler(), 0u);
    // The match is exact, including the space before the line break.
    EXPECT_EQ(log.text(),
              "engine: ERROR: engine::backend::ProgramGL::compileProgram: failed to link program \n");
    program->release();
}

TEST_F(ProgramGLTest, ShaderCacheSharesModulesBySourceAndStage) {
    ShaderCache* cache = ShaderCache::instance();
    // Modules returned by the cache are borrowed: unlike the programs in this file, they are never
    // released by the test.
    ShaderModule* first = cache->newShaderModule(ShaderStage::Vertex, kColorVertex);
    ShaderModule* again = cache->newShaderModule(ShaderStage::Vertex, kColorVertex);
    EXPECT_EQ(first, again);
    // The hash covers the source text only, so the stage has to be told apart separately, as the
    // next request shows.
    EXPECT_EQ(first->hashValue(), fnv1aHash(kColorVertex));
    EXPECT_NE(static_cast<ShaderModuleGL*>(first)->shader(), 0u);

    // The same text as a fragment stage is a different shader object.
    ShaderModule* asFragment = cache->newShaderModule(ShaderStage::Fragment, kColorVertex);
    // Only identity and stage are checked. The GL shader itself is not looked at, since a vertex
    // source with attributes is not valid as a fragment stage.
    EXPECT_NE(asFragment, first);
    EXPECT_EQ(asFragment->shaderStage(), ShaderStage::Fragment);
    EXPECT_EQ(first->shaderStage(), ShaderStage::Vertex);
}

TEST_F(ProgramGLTest, SourcesWhoseHashesCollideGetTheirOwnModules) {
    // "costarring" and "liquid" share one FNV-1a hash.
    ASSERT_EQ(fnv1aHash("costarring"), fnv1aHash("liquid"));
    // Neither string is GLSL, so the cache must hand out a module even for a source that cannot
    // compile; the checks use only its source and hash.
    const std::string collidingFirst = "costarring";
    const std::string collidingSecond = "liquid";
    ShaderCache* cache = ShaderCache::instance();
    ShaderModule* a = cache->newShaderModule(ShaderStage::Vertex, collidingFirst);
    ShaderModule* b = cache->newShaderModule(ShaderStage::Vertex, collidingSecond);
    // A lookup that trusted the hash alone would return the first module here and give a program
    // the wrong source.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->source(), collidingFirst);
    EXPECT_EQ(b->source(), collidingSecond);
    EXPECT_EQ(a->hashValue(), b->hashValue());
}

TEST_F(ProgramGLTest, ProgramsWithTheSameVertexSourceShareOneVertexModule) {
    ShaderModule* module = ShaderCache::instance()->newShaderModule(ShaderStage::Vertex, kColorVertex);
    // Counted relative to the present value, because the cache's own reference and any other
    // holder are already included.
    const uint32_t before = module->referenceCount();
    ProgramGL* first = newProgram(kColorVertex, kColorFragment);
    // A different fragment source makes this a second program in its own right, so the vertex
    // module is the part under test.
    ProgramGL* second = newProgram(kColorVertex, "void main() { gl_FragColor = vec4(1.0); }\n");
    EXPECT_EQ(module->referenceCount(), before + 2);
    first->release();
    second->release();
    // Releasing the programs returns their two references, while the module lives on in the cache.
    EXPECT_EQ(module->referenceCount(), before);
}

TEST_F(ProgramGLTest, ProgramStateOfARealProgramUploadsNothingForMissingNames) {
    ProgramGL* program = newProgram(kColorVertex, kColorFragment);
    auto* state = new ProgramState(program);
    EXPECT_EQ(state->vertexUniformBuffer().second, 80u);
    const float value[4] = {1, 2, 3, 4};
    // The 16 bytes would fit in the buffer, so only the location of -1 can stop this write.
    state->setUniform(state->uniformLocation("u_missing"), value, sizeof value);
    // The whole buffer is scanned, since a stray write could land at any offset.
    for (std::size_t i = 0; i < state->vertexUniformBuffer().second; ++i) {
        ASSERT_EQ(state->vertexUniformBuffer().first[i], 0);
    }
    state->release();
    program->release();
}

}  // namespace
}  // namespace engine::backend
