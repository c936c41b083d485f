// The program cache builds each built-in program on its first request and shares their shader
// stages.
#include <gtest/gtest.h>

#include "engine/base/Configuration.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/backend/ShaderCache.h"
#include "engine/renderer/backend/ShaderModule.h"
#include "engine/renderer/backend/opengl/ProgramGL.h"
#include "engine/renderer/backend/tests/GLContextFixture.h"
#include "engine/renderer/shaders/BuiltinProgramSources.h"
#include "engine/renderer/shaders/BuiltinShaders.h"

namespace engine::backend {
namespace {

using engine::testing::GLContextTest;

// Destroying the singleton after each test means that the next test in this fixture builds its
// programs anew and can count them from zero. The GL context below it is shared by the whole
// process and stays.
class ProgramCacheGLTest : public GLContextTest {
protected:
    void TearDown() override { ProgramCache::destroyInstance(); }
};

TEST_F(ProgramCacheGLTest, EveryBuiltinTypeIsLinkedAndTagged) {
    ProgramCache* cache = ProgramCache::instance();
    // Walks the raw values from 0 to kBuiltinProgramCount - 1, so the built-in types must stay
    // contiguous from 0; a gap would return null and stop the test at the assertion.
    for (uint32_t value = 0; value < kBuiltinProgramCount; ++value) {
        SCOPED_TRACE(value);
        const auto type = static_cast<ProgramType>(value);
        auto* program = static_cast<ProgramGL*>(cache->builtinProgram(type));
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->programType(), type);
        EXPECT_NE(program->handler(), 0u);
    }
    EXPECT_EQ(cache->builtinProgram(ProgramType::Custom), nullptr);
    // A value with no program registered for it must give null, just as Custom does.
    EXPECT_EQ(cache->builtinProgram(static_cast<ProgramType>(31)), nullptr);
    EXPECT_EQ(ProgramCache::instance(), cache);
}

TEST_F(ProgramCacheGLTest, LitProgramsCarryTheConfiguredLightCounts) {
    const Configuration* configuration = Configuration::instance();
    const std::string defines =
        shaders::lightDefines({configuration->maxDirectionalLights(), configuration->maxPointLights(),
                               configuration->maxSpotLights()});
    // Pins the literal text as well, so this test also depends on the configuration allowing one
    // light of each kind.
    EXPECT_EQ(defines,
              "\n#define MAX_DIRECTIONAL_LIGHT_NUM 1 \n\n#define MAX_POINT_LIGHT_NUM 1 \n\n#define "
              "MAX_SPOT_LIGHT_NUM 1 \n");
    for (const ProgramType type :
         {ProgramType::SkinnedLitTexture, ProgramType::LitTexture, ProgramType::LitColor,
          ProgramType::NormalMappedLitTexture, ProgramType::SkinnedNormalMappedLitTexture}) {
        SCOPED_TRACE(static_cast<unsigned>(type));
        const Program* program = ProgramCache::instance()->builtinProgram(type);
        // rfind with position 0 can only match at the start, so a result of 0 means "starts with"
        // and anything else means the prefix is absent.
        EXPECT_EQ(program->vertexShader().rfind(defines, 0), 0u);
        EXPECT_EQ(program->fragmentShader().rfind(defines, 0), 0u);
        const bool normalMapped =
            type == ProgramType::NormalMappedLitTexture || type == ProgramType::SkinnedNormalMappedLitTexture;
        // Checked in both directions: the two normal-mapped types need the extra define straight
        // after the light counts, and the other three must not have it there.
        EXPECT_EQ(program->fragmentShader().rfind(defines + "\n#define USE_NORMAL_MAPPING 1 \n", 0) == 0,
                  normalMapped);
    }
}

TEST_F(ProgramCacheGLTest, ProgramsAreBuiltOnTheirFirstRequestOnly) {
    ProgramCache* cache = ProgramCache::instance();
    // Reading the count builds nothing, and it is 0 only because the previous test's TearDown
    // dropped the cache.
    EXPECT_EQ(cache->builtProgramCount(), 0u);
    Program* sprites = cache->builtinProgram(ProgramType::PositionTextureColor);
    ASSERT_NE(sprites, nullptr);
    EXPECT_NE(static_cast<ProgramGL*>(sprites)->handler(), 0u);
    EXPECT_EQ(cache->builtProgramCount(), 1u);
    EXPECT_EQ(cache->builtinProgram(ProgramType::PositionTextureColor), sprites);
    EXPECT_EQ(cache->builtinProgram(ProgramType::Custom), nullptr);
    EXPECT_EQ(cache->builtProgramCount(), 1u) << "an unregistered type builds nothing";
}

TEST_F(ProgramCacheGLTest, TheSpriteVertexStageIsCompiledOnceForAllItsPrograms) {
    for (const ProgramType type :
         {ProgramType::PositionTextureColor, ProgramType::TextureColorAlphaTest, ProgramType::TextAlpha,
          ProgramType::TextEffect, ProgramType::TextDistanceFieldGlow, ProgramType::TextDistanceField,
          ProgramType::SeparateAlphaTexture, ProgramType::SeparateAlphaTextureGray, ProgramType::GrayScale}) {
        ASSERT_NE(ProgramCache::instance()->builtinProgram(type), nullptr);
    }
    // This request adds no reference of its own: 1 for the cache plus 9 for the programs makes 10.
    // The returned pointer is therefore borrowed and must not be released here.
    ShaderModule* shared =
        ShaderCache::instance()->newShaderModule(ShaderStage::Vertex, shaders::positionTextureColorVert);
    // One reference held by the shader cache and one by each of the nine programs of types 6 to
    // 11 and 13 to 15.
    EXPECT_EQ(shared->referenceCount(), 10u);
    EXPECT_EQ(ProgramCache::instance()->builtinProgram(ProgramType::PositionColor)->vertexShader(),
              shaders::positionColorVert);
}

TEST_F(ProgramCacheGLTest, DestroyingTheCacheReleasesItsProgramsAndBuildsAfreshOnNextUse) {
    Program* program = ProgramCache::instance()->builtinProgram(ProgramType::PositionTextureColor);
    // The extra reference keeps the program alive past destroyInstance, so the drop from 2 to 1
    // can be read without touching a freed object.
    program->retain();
    EXPECT_EQ(program->referenceCount(), 2u);
    ProgramCache::destroyInstance();
    EXPECT_EQ(program->referenceCount(), 1u);
    Program* rebuilt = ProgramCache::instance()->builtinProgram(ProgramType::PositionTextureColor);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(static_cast<ProgramGL*>(rebuilt)->handler(), 0u);
    // Gives up the last reference, which belongs to this test. The rebuilt program belongs to the
    // new cache and is left to TearDown.
    program->release();
}

}  // namespace
}  // namespace engine::backend
