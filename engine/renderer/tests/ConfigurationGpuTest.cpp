/*
 * Checks that gatherGpuInfo fills the process-wide settings store with what the backend device
 * reports, by reading stored keys back and comparing them with the device's own answers. The
 * fixture supplies the GL context and destroys the store after each test, so keys gathered by one
 * test don't reach the next.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/base/Configuration.h"
#include "engine/renderer/ConfigurationGpu.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/DeviceInfo.h"
#include "engine/renderer/backend/tests/GLContextFixture.h"

namespace engine {
namespace {

class ConfigurationGpuTest : public testing::GLContextTest {
protected:
    void TearDown() override { Configuration::destroyInstance(); }
};

TEST_F(ConfigurationGpuTest, GatheringStoresWhatTheDeviceReports) {
    Configuration& store = *Configuration::instance();
    // The key must be absent beforehand, or the matches below could come from an earlier
    // gathering.
    ASSERT_TRUE(store.value("vendor").isNull());
    gatherGpuInfo(store);

    const backend::DeviceInfo* device = backend::Device::instance()->deviceInfo();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(store.value("vendor").asString(), device->vendor());
    EXPECT_EQ(store.value("renderer").asString(), device->renderer());
    EXPECT_EQ(store.value("version").asString(), device->version());
    EXPECT_EQ(store.value("max_texture_size").asInt(), device->maxTextureSize());
    // Rules out the case where both sides agree on zero.
    EXPECT_GT(maxTextureSize(), 0);
    EXPECT_EQ(maxTextureSize(), device->maxTextureSize());
    EXPECT_EQ(store.value("max_vertex_attributes").asInt(), device->maxAttributes());
    EXPECT_EQ(store.value("max_texture_units").asInt(), device->maxTextureUnits());
    EXPECT_TRUE(store.value("supports_NPOT").asBool());
    EXPECT_EQ(store.supportsS3TC(), device->checkForFeatureSupported(backend::FeatureType::S3tc));
    EXPECT_EQ(store.value("supports_vertex_array_object").asBool(),
              device->checkForFeatureSupported(backend::FeatureType::VertexArrayObject));
    EXPECT_EQ(store.glExtensions(), std::string(device->extensions()));
}

}  // namespace
}  // namespace engine
