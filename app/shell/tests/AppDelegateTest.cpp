/*
 * Tests the delegate's launch, its background and foreground handling and its place as the
 * process-wide application, without opening a window. The fixture installs a director with a fake
 * clock and recording graphics, and a test attaches a fake view before calling launch(). Frames
 * are run by hand with runFrame(), and the trace shows whether anything was drawn. The tests pass
 * in an empty scene, so no label has to be built.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/shell/AppDelegate.h"
#include "app/shell/AudioEngine.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/tests/DirectorTestDoubles.h"
#include "engine/platform/GLView.h"

namespace {

using engine::Director;
using engine::testing::FakeClock;
using engine::testing::FakeView;
using engine::testing::RecordingGraphics;
using engine::testing::Trace;
using vemra::tallymark::AppDelegate;

// An empty first scene: the export screen's labels need a GPU for their textures.
engine::Scene* plainScene() { return engine::Scene::create(); }

// A delegate over a director that draws into a trace, with a view already attached so that
// launch() keeps it instead of opening a window.
class AppDelegateTest : public ::testing::Test {
protected:
    // The director gets the address of the fixture's clock and a factory that refers to its trace,
    // so it has to be destroyed before the fixture is; TearDown does that.
    void SetUp() override {
        engine::DirectorServices services;
        services.clock = &clock;
        services.makeGraphics = [this] { return std::make_unique<RecordingGraphics>(trace); };
        director = Director::createInstance(std::move(services));
    }
    void TearDown() override {
        Director::destroyInstance();
        // Drained after the director is gone, so that objects autoreleased during a test do not
        // linger into the next one.
        engine::AutoreleasePoolStack::instance().currentPool()->drain();
    }
    // The new view starts with the test's own reference, which is given up once the director has
    // the view. The returned pointer is therefore borrowed and is good only while the director
    // keeps the view. Call this before launch().
    FakeView* attachView(float width, float height) {
        auto* view = new FakeView(trace, viewDestroyed, width, height);
        director->setView(view);
        view->release();
        return view;
    }

    FakeClock clock;
    Trace trace;
    bool viewDestroyed = false;
    Director* director = nullptr;
};

TEST_F(AppDelegateTest, LaunchFixesDesignResolutionFrameRateContentScaleAndStartsAScene) {
    struct Case {
        const char* name;
        float frameWidth;
        float frameHeight;
        float expectedContentScale;
    };
    // The expected scale is a resource width over the design width of 450. The smallest window
    // gives 450 / 450 = 1, the program's own gives about 2.276 and the full-HD one about 4.551.
    const Case cases[] = {
        {"the program's own 900 x 480 window", 900.0f, 480.0f, 1024.0f / 450.0f},
        {"a full-HD window is large", 1920.0f, 1080.0f, 2048.0f / 450.0f},
        {"a window no higher than the design is small", 450.0f, 240.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a director that has not been launched, so the one from the previous
        // case, or from the fixture's own SetUp for the first, is replaced. The framework's final
        // TearDown ends the last one.
        TearDown();
        SetUp();
        AppDelegate app(plainScene);
        FakeView* view = attachView(c.frameWidth, c.frameHeight);

        ASSERT_TRUE(app.launch());
        EXPECT_EQ(director->view(), view);
        EXPECT_EQ(view->designResolution(), engine::Size(450.0f, 240.0f));
        EXPECT_EQ(view->resolutionPolicy(), engine::ResolutionPolicy::Cover);
        EXPECT_FLOAT_EQ(director->frameInterval(), 1.0f / 60.0f);
        EXPECT_FLOAT_EQ(director->contentScale(), c.expectedContentScale);
        EXPECT_EQ(director->runningScene(), nullptr) << "the scene becomes current at the next frame";
        // launch() only queues the scene; this frame is what makes it the running one.
        director->runFrame();
        EXPECT_NE(director->runningScene(), nullptr);
    }
}

TEST_F(AppDelegateTest, BackgroundStopsFramesAndForegroundStartsThemAgain) {
    AppDelegate app(plainScene);
    attachView(900.0f, 480.0f);
    ASSERT_TRUE(app.launch());
    director->runFrame();

    // Minimising and restoring may alternate any number of times.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        app.enterBackground();
        EXPECT_TRUE(director->isStopped());
        // Emptied after entering the background, so whatever the trace holds next can only come
        // from the frame that follows.
        trace.clear();
        director->runFrame();
        EXPECT_TRUE(trace.empty());

        app.enterForeground();
        EXPECT_FALSE(director->isStopped());
        director->runFrame();
        EXPECT_FALSE(trace.empty());
        // The first frame after coming back reports no elapsed time, so a stay in the background
        // does not reach the scene as one long step.
        EXPECT_FLOAT_EQ(director->deltaTime(), 0.0f);
    }
    EXPECT_EQ(vemra::tallymark::AudioEngine::instance().playerCount(), 0u);
}

TEST_F(AppDelegateTest, DelegateIsTheProcessWideApplicationWhileItLives) {
    {
        // The inner scope ends the delegate's life before the last check, which wants the
        // process-wide instance to be null again.
        AppDelegate app(plainScene);
        EXPECT_EQ(engine::Application::instance(), &app);
        attachView(900.0f, 480.0f);
        ASSERT_TRUE(app.launch());
#if defined(_WIN32)
        EXPECT_EQ(app.targetPlatform(), engine::Platform::Windows);
#else
        EXPECT_EQ(app.targetPlatform(), engine::Platform::Linux);
#endif
        EXPECT_EQ(app.version(), POINTBRIDGE_VERSION);
    }
    EXPECT_EQ(engine::Application::instance(), nullptr);
}

}  // namespace
