// The director over NullGraphics for scene-graph tests, with a 450 x 240 view in 2D
// projection, drained and destroyed after each test.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/testing/NullGraphics.h"

namespace engine::testing {

class SceneGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director* director = createDirectorWithoutGpu();
        director->updateViewSizeInPoints(Size(450.0f, 240.0f));
        director->setProjection(Projection::Projection2D);
    }
    void TearDown() override {
        AutoreleasePoolStack::instance().currentPool()->drain();
        Director::destroyInstance();
    }
};

}  // namespace engine::testing
