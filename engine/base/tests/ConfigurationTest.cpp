/*
 * Checks the settings store through its public calls: what a fresh store answers, how stored
 * values and defaults interact, and how GPU facts become readable. GPU facts go in through
 * storeGpuInfo and are read back twice, as a Value under a text key and through a typed accessor,
 * so the two views are held to agree. The store is one shared instance, so the fixture destroys it
 * after each test and nothing stored by one test reaches the next.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/base/Configuration.h"

namespace engine {
namespace {

class ConfigurationTest : public ::testing::Test {
protected:
    void TearDown() override { Configuration::destroyInstance(); }

    // Asks for the instance on each call and keeps no reference, so a test can destroy the store
    // midway and the next call reaches the new one.
    static Configuration& store() { return *Configuration::instance(); }
};

TEST_F(ConfigurationTest, AFreshStoreHoldsTheBuildFacts) {
    struct Case {
        const char* key;
        Value expected;
    };
    const Case cases[] = {
        {"engine.version", Value(kEngineVersion)},
        {"engine.compiled_with_profiler", Value(false)},
        {"engine.compiled_with_gl_state_cache", Value(true)},
        {"engine.build_type", Value("RELEASE")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The text default makes a missing key fail: the kind differs for the two boolean facts,
        // and for the build type, also text, the comparison with "RELEASE" fails.
        const Value stored = store().value(c.key, Value("absent"));
        EXPECT_EQ(stored.type(), c.expected.type());
        EXPECT_TRUE(stored == c.expected) << stored.asString();
    }
}

TEST_F(ConfigurationTest, AnAbsentKeyAnswersTheDefault) {
    EXPECT_EQ(store().value("engine.fps", Value(60)).asInt(), 60);
    EXPECT_EQ(store().value("engine.gl.projection", Value("3d")).asString(), "3d");
    // With no default given, an absent key answers a value of kind none.
    EXPECT_TRUE(store().value("vendor").isNull());
}

TEST_F(ConfigurationTest, AStoredValueWinsOverTheDefaultUntilTheStoreIsDestroyed) {
    store().setValue("engine.fps", Value(30));
    EXPECT_EQ(store().value("engine.fps", Value(60)).asInt(), 30);
    // The second set replaces the first: 24 comes back, neither the older 30 nor the default 60.
    store().setValue("engine.fps", Value(24));
    EXPECT_EQ(store().value("engine.fps", Value(60)).asInt(), 24);

    Configuration::destroyInstance();
    EXPECT_EQ(store().value("engine.fps", Value(60)).asInt(), 60);
}

TEST_F(ConfigurationTest, BeforeTheGpuIsKnownNothingIsSupported) {
    const Configuration& c = store();
    EXPECT_FALSE(c.supportsPVRTC() || c.supportsETC1() || c.supportsS3TC() || c.supportsATITC() ||
                 c.supportsNPOT() || c.supportsBGRA8888() || c.supportsDiscardFramebuffer() ||
                 c.supportsVertexArrayObject() || c.supportsMapBuffer() || c.supportsDepth24() ||
                 c.supportsPackedDepthStencil());
    // Before any GPU info is stored the extension text is empty, but the light limits already
    // answer 1, not 0.
    EXPECT_TRUE(c.glExtensions().empty());
    EXPECT_EQ(c.maxDirectionalLights(), 1);
    EXPECT_EQ(c.maxPointLights(), 1);
    EXPECT_EQ(c.maxSpotLights(), 1);
}

TEST_F(ConfigurationTest, GpuInfoIsStoredUnderItsKeys) {
    GpuInfo info;
    info.vendor = "Mesa";
    info.renderer = "llvmpipe";
    info.version = "4.5 (Compatibility Profile) Mesa 22.3.6";
    info.extensions = "GL_ARB_vertex_array_object GL_EXT_texture_compression_s3tc";
    info.maxTextureSize = 16384;
    info.maxVertexAttributes = 16;
    info.maxTextureUnits = 32;
    info.maxSamplesAllowed = 0;
    store().storeGpuInfo(info);

    EXPECT_EQ(store().value("vendor").asString(), "Mesa");
    EXPECT_EQ(store().value("renderer").asString(), "llvmpipe");
    EXPECT_EQ(store().value("version").asString(), info.version);
    EXPECT_EQ(store().value("max_texture_size").asInt(), 16384);
    EXPECT_EQ(store().value("max_vertex_attributes").asInt(), 16);
    EXPECT_EQ(store().value("max_texture_units").asInt(), 32);
    // Zero is a real answer here, so the kind is checked: an absent key would give none, not an
    // integer.
    EXPECT_EQ(store().value("max_samples_allowed").type(), Value::Type::integer);
    EXPECT_EQ(store().glExtensions(), info.extensions);
    // No feature is set in this info, yet NPOT is reported: storing GPU info is enough to switch
    // it on.
    EXPECT_TRUE(store().value("supports_NPOT").asBool());
    EXPECT_TRUE(store().supportsNPOT());
}

TEST_F(ConfigurationTest, EachFeatureLandsInItsKeyAndFlag) {
    struct Case {
        const char* key;
        bool (Configuration::*flag)() const;
    };
    // In the device's feature numbering.
    const Case cases[] = {
        {"supports_ETC1", &Configuration::supportsETC1},
        {"supports_S3TC", &Configuration::supportsS3TC},
        {"supports_ATITC", &Configuration::supportsATITC},
        {"supports_PVRTC", &Configuration::supportsPVRTC},
        {"supports_BGRA8888", &Configuration::supportsBGRA8888},
        {"supports_discard_framebuffer", &Configuration::supportsDiscardFramebuffer},
        {"supports_OES_packed_depth_stencil", &Configuration::supportsPackedDepthStencil},
        {"supports_vertex_array_object", &Configuration::supportsVertexArrayObject},
        {"supports_OES_map_buffer", &Configuration::supportsMapBuffer},
        {"supports_OES_depth24", &Configuration::supportsDepth24},
    };
    // The row index is the feature number, so the order of the rows matters: feature 3 must land
    // in supports_PVRTC.
    for (std::size_t feature = 0; feature < std::size(cases); ++feature) {
        SCOPED_TRACE(cases[feature].key);
        GpuInfo info;
        info.features[feature] = true;
        // Storing again must replace the earlier flags: round 1 sets S3TC alone, so ETC1 from
        // round 0 has to read false again.
        store().storeGpuInfo(info);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const bool expected = i == feature;
            // An unsupported feature is stored as a boolean false, not left out.
            EXPECT_EQ(store().value(cases[i].key).type(), Value::Type::boolean) << cases[i].key;
            EXPECT_EQ(store().value(cases[i].key).asBool(), expected) << cases[i].key;
            EXPECT_EQ((store().*cases[i].flag)(), expected) << cases[i].key;
        }
        EXPECT_TRUE(store().supportsNPOT());
    }
}

}  // namespace
}  // namespace engine
