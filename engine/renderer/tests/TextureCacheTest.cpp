// The texture cache's loader without a GPU: requests whose files cannot be decoded never make
// a texture, so the whole way from the request to the delivery runs GL-free.
#include "engine/renderer/TextureCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/testing/TempDirectory.h"

namespace engine {
namespace {

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        scheduler = new Scheduler();
        cache = new TextureCache(scheduler);
        directory.write("broken.png", "\x89PNG\r\n\x1a\n this is no image");
    }
    void TearDown() override {
        cache->release();
        scheduler->release();
        FileUtils::destroyInstance();
    }

    // Runs frames until the count of deliveries reaches `count` or time runs out.
    void runFramesUntil(const std::vector<std::string>& deliveries, std::size_t count) {
        for (int frame = 0; frame < 1000 && deliveries.size() < count; ++frame) {
            scheduler->update(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    testing::TempDirectory directory;
    Scheduler* scheduler = nullptr;
    TextureCache* cache = nullptr;
};

TEST_F(TextureCacheTest, FailedDecodesAreDeliveredAsNoTextureOnTheMainThread) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> deliveries;
    auto record = [&](const char* name) {
        return [&, name](Texture2D* texture) {
            deliveries.push_back(std::string(name) + (texture == nullptr ? " null" : " texture") +
                                 (std::this_thread::get_id() == mainThread ? " main" : " worker"));
        };
    };
    cache->addImageAsync(directory.root() + "missing.png", record("missing"));
    EXPECT_EQ(deliveries, (std::vector<std::string>{"missing null main"})) << "reported at once";

    cache->addImageAsync(directory.root() + "broken.png", record("first"));
    cache->addImageAsync(directory.root() + "broken.png", record("second"), "second");
    cache->addImageAsync(directory.root() + "broken.png", record("unbound"), "unbound");
    cache->unbindImageAsync("unbound");
    runFramesUntil(deliveries, 3);
    // The unbound request's decode may still be running on the loader; it delivers nothing,
    // but the delivery step lasts until it is done.
    for (int frame = 0; frame < 1000 && scheduler->isScheduledEveryFrame(cache); ++frame) {
        scheduler->update(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(deliveries,
              (std::vector<std::string>{"missing null main", "first null main", "second null main"}));
    EXPECT_EQ(cache->textureCount(), 0u);
    EXPECT_FALSE(scheduler->isScheduledEveryFrame(cache)) << "the delivery step ends with the last request";
}

TEST_F(TextureCacheTest, QuitDropsPendingRequestsAndDestructionJoinsTheLoader) {
    int delivered = 0;
    for (int i = 0; i < 16; ++i) {
        cache->addImageAsync(directory.root() + "broken.png", [&](Texture2D*) { ++delivered; });
    }
    cache->waitForQuit();
    scheduler->update(1.0f / 60.0f);
    EXPECT_EQ(delivered, 0);
    EXPECT_FALSE(scheduler->isScheduledEveryFrame(cache));

    cache->addImageAsync(directory.root() + "broken.png", [&](Texture2D*) { ++delivered; });
    // Destroyed with the request in flight: the destructor stops and joins the loader.
}

TEST_F(TextureCacheTest, EmptyCacheDescribesItself) {
    EXPECT_EQ(cache->description(), "<TextureCache | Number of textures = 0>");
    EXPECT_EQ(cache->cachedTextureInfo(), "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n");
    EXPECT_EQ(cache->textureForKey("/engine_2x2_white_image"), nullptr);
    cache->removeTextureForKey("nothing");
}

}  // namespace
}  // namespace engine
