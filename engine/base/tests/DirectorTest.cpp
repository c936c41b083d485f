/*
 * Runs the director frame by frame against a clock moved by hand, a fake view and recording
 * graphics. Scenes, director events, scheduler callbacks and the fakes all append text to one
 * shared trace, so a single ElementsAre fixes the order of steps across all of them. The usual
 * path is to attach a view, queue a scene with runWithScene, advance the clock, clear the trace
 * and call runFrame, since a queued scene is entered only inside a frame. Later tests ask when the
 * next frame is due instead of what it did. The fixture builds a director for each test and
 * destroys it afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/2d/ActionManager.h"
#include "engine/2d/Node.h"
#include "engine/2d/ScaleTo.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Configuration.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/FrameDemand.h"
#include "engine/base/Scheduler.h"
#include "engine/base/tests/DirectorTestDoubles.h"
#include "engine/platform/ApplicationClock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Log.h"
#include "engine/testing/LogCapture.h"

namespace {

using engine::Director;
using engine::MatrixStackKind;
using engine::Projection;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using engine::testing::FakeClock;
using engine::testing::FakeView;
using engine::testing::RecordingGraphics;
using engine::testing::Trace;

// A scene that writes its name and the step to the trace. The lifecycle overrides write before
// calling the base, so a scene's line precedes whatever the base call sets off. render does not
// call the base and so draws no children.
class TracingScene final : public engine::Scene {
public:
    static TracingScene* create(Trace& trace, const char* name) {
        auto* scene = new TracingScene(trace, name);
        scene->init();
        // The pool takes over the reference from new, so the scene outlives the next drain only if
        // something, such as the director, has retained it.
        scene->autorelease();
        return scene;
    }
    void onEnter() override {
        _trace.push_back(_name + " enter");
        Scene::onEnter();
    }
    void onEnterTransitionDone() override {
        _trace.push_back(_name + " enter transition done");
        Scene::onEnterTransitionDone();
    }
    void onExitTransitionStarting() override {
        _trace.push_back(_name + " exit transition starting");
        Scene::onExitTransitionStarting();
    }
    void onExit() override {
        _trace.push_back(_name + " exit");
        Scene::onExit();
    }
    void cleanup() override {
        _trace.push_back(_name + " cleanup");
        Scene::cleanup();
    }
    void render(engine::Renderer*, const engine::Matrix4& eyeTransform,
                const engine::Matrix4* eyeProjection) override {
        // The plain "render" entry stands for an identity eye without a projection of its own.
        // Anything else gets a suffix, which makes an exact match on "scene render" fail.
        const bool identityEye = eyeTransform == engine::Matrix4::IDENTITY && eyeProjection == nullptr;
        _trace.push_back(_name + " render" + (identityEye ? "" : " with a non-identity eye"));
        if (onRender) {
            onRender();
        }
    }

    // Optional hook that runs in the middle of the visit, where a test can look at the matrix
    // stacks as a scene sees them.
    std::function<void()> onRender;

private:
    TracingScene(Trace& trace, const char* name) : _trace(trace), _name(name) {}
    // Held by reference, so the trace must outlive the scene. The fixture sees to it by destroying
    // the director and draining the pool before its members go.
    Trace& _trace;
    std::string _name;
};

// Records its own destruction, to show when the autorelease pool is drained.
class DrainWitness final : public engine::Ref {
public:
    explicit DrainWitness(Trace& trace) : _trace(trace) {}
    ~DrainWitness() override { _trace.push_back("pool drained"); }

private:
    Trace& _trace;
};

// listenToAllEvents registers for just these kinds, so a kind left out here would leave no line in
// any trace.
constexpr Director::EventKind kAllEvents[] = {
    Director::EventKind::BeforeSetNextScene,
    Director::EventKind::AfterSetNextScene,
    Director::EventKind::AfterDraw,
    Director::EventKind::BeforeDraw,
    Director::EventKind::AfterVisit,
    Director::EventKind::BeforeUpdate,
    Director::EventKind::AfterUpdate,
    Director::EventKind::ProjectionChanged,
    Director::EventKind::Reset,
};

class DirectorTest : public ::testing::Test {
public:
    void SetUp() override { director = Director::createInstance(services()); }

    // Used by SetUp and by tests that build a second director. Clock and trace belong to the
    // fixture, so successive directors share them, while makeGraphics builds a new recorder on
    // each call.
    engine::DirectorServices services() {
        engine::DirectorServices result;
        result.clock = &clock;
        result.makeGraphics = [this] { return std::make_unique<RecordingGraphics>(trace); };
        return result;
    }

    void TearDown() override {
        Director::destroyInstance();
        // Draining comes after the director is gone, so objects whose last reference sits in the
        // pool die now, while the trace they may write to still exists.
        engine::AutoreleasePoolStack::instance().currentPool()->drain();
    }

    // Every director event lands in the trace under its name.
    void listenToAllEvents() {
        for (Director::EventKind kind : kAllEvents) {
            // The name is copied into the listener, because this local ends with the loop pass
            // while the listener stays registered.
            const std::string name = Director::eventName(kind);
            director->eventDispatcher()->addCustomListener(name, [this, name](engine::EventCustom* event) {
                trace.push_back(name);
                // Each director event must carry the director itself as its user data. The member
                // is read at dispatch, so it has to point at the director that is running.
                EXPECT_EQ(event->userData(), director);
            });
        }
    }

    FakeView* attachView() {
        auto* view = new FakeView(trace, viewDestroyed);
        view->setDesignResolution(450.0f, 240.0f, engine::ResolutionPolicy::Cover);
        director->setView(view);
        // Gives up the reference from new once the director holds its own. The director is then
        // the sole owner, so the returned pointer is good only until it drops the view.
        view->release();
        return view;
    }

    void scheduleTracedUpdate() {
        // std::to_string prints six decimals, so a delta of zero shows as "scheduler update
        // 0.000000".
        director->scheduler()->scheduleEveryFrame(
            [this](float dt) { trace.push_back("scheduler update " + std::to_string(dt)); }, &updateTarget, 0,
            false);
    }

    FakeClock clock;
    Trace trace;
    bool viewDestroyed = false;
    // Just the address is used, to identify the traced callback to the scheduler.
    int updateTarget = 0;
    Director* director = nullptr;
    // A node outside any scene for a test to use.
    engine::RefVector<engine::Node> keptNodes;
};

TEST_F(DirectorTest, FirstFrameAfterRunWithSceneRunsEveryStepInOrder) {
    FakeView* view = attachView();
    listenToAllEvents();
    scheduleTracedUpdate();
    TracingScene* scene = TracingScene::create(trace, "scene");
    engine::Matrix4 sceneModelView;
    engine::Matrix4::makeTranslation(1.0f, 2.0f, 3.0f, sceneModelView);
    scene->onRender = [&] {
        // The scene works on a pushed copy of the model-view matrix.
        trace.push_back(director->topMatrix(MatrixStackKind::ModelView) == sceneModelView
                            ? "copy of model-view"
                            : "other model-view");
        // Spoils the top matrix on purpose. The check after the frame still finds sceneModelView,
        // which holds only if the director pushed before the visit and popped after it.
        director->loadMatrix(MatrixStackKind::ModelView, engine::Matrix4::ZERO);
        (new DrainWitness(trace))->autorelease();
    };
    // Fires while the view polls, which pins input handling ahead of the updates of the same
    // frame.
    view->onPoll = [&] { trace.push_back("input dispatched"); };
    director->runWithScene(scene);
    // Loaded before the frame, so the scene's hook has a known matrix to compare with its pushed
    // copy.
    director->loadMatrix(MatrixStackKind::ModelView, sceneModelView);
    // The clock moves 16 ms, yet the trace expects an update of 0.000000: the first frame after a
    // start has no earlier frame to measure from.
    clock.advanceMicroseconds(16'000);
    trace.clear();

    director->runFrame();

    // Updates come before the scene switch, so a queued scene gets no update before it is entered,
    // but it is drawn in the same frame. The pool drains after the frame has ended, so objects
    // autoreleased during a frame last until its end.
    EXPECT_THAT(
        trace,
        ElementsAre("begin frame", "poll events", "input dispatched", "director_before_update",
                    "scheduler update 0.000000", "director_after_update", "clear 1.000000 1.000000 0 -10000",
                    "director_before_draw", "director_before_set_next_scene", "scene enter",
                    "scene enter transition done", "director_after_set_next_scene", "clear draw stats",
                    "scene render", "copy of model-view", "director_after_visit", "render",
                    "director_after_draw", "swap buffers", "end frame", "pool drained"));
    EXPECT_EQ(director->runningScene(), scene);
    EXPECT_EQ(director->topMatrix(MatrixStackKind::ModelView), sceneModelView);
    EXPECT_EQ(director->totalFrames(), 1u);
}

TEST_F(DirectorTest, DeltaTimeIsZeroAfterAStartThenTheElapsedWholeMicroseconds) {
    attachView();
    director->runWithScene(TracingScene::create(trace, "scene"));
    struct Step {
        const char* name;
        std::int64_t advanceNanoseconds;
        float expectedDeltaTime;
    };
    // Nanoseconds are cut to whole microseconds: 16'666'999 ns counts as 16'666 us, or 0.016666 s.
    // The step back of 3 ms gives 0 and still moves the reference time. The last step therefore
    // yields 7.5 s, not the 7.497 s that measuring from the frame before it would give.
    const Step steps[] = {
        {"first frame after the start", 16'000'000, 0.0f},
        {"a normal frame", 16'666'999, 0.016666f},
        {"the clock went backwards", -3'000'000, 0.0f},
        {"a long stall is not clamped", 7'500'000'000, 7.5f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        clock.advanceNanoseconds(step.advanceNanoseconds);
        director->runFrame();
        EXPECT_FLOAT_EQ(director->deltaTime(), step.expectedDeltaTime);
    }
}

TEST_F(DirectorTest, PausedFramesDrawWithoutUpdatesAndResumeRestoresTheFirstInterval) {
    attachView();
    listenToAllEvents();
    scheduleTracedUpdate();
    director->runWithScene(TracingScene::create(trace, "scene"));
    director->runFrame();
    director->setFrameInterval(1.0f / 30.0f);

    director->pause();
    // A second pause must not take the paused interval of 0.25 s for the one to restore. The check
    // after resume expects 1/30 s.
    director->pause();
    EXPECT_FLOAT_EQ(director->frameInterval(), 0.25f);
    trace.clear();
    clock.advanceMicroseconds(250'000);
    director->runFrame();
    // Polling, drawing and swapping go on. Missing are the two update events and the scheduler's
    // line, and no scene events appear because no scene is pending.
    EXPECT_THAT(
        trace, ElementsAre("begin frame", "poll events", "clear 1.000000 1.000000 0 -10000",
                           "director_before_draw", "clear draw stats", "scene render", "director_after_visit",
                           "render", "director_after_draw", "swap buffers", "end frame"));

    director->resume();
    EXPECT_FLOAT_EQ(director->frameInterval(), 1.0f / 30.0f);
    EXPECT_FALSE(director->isPaused());
    trace.clear();
    clock.advanceMicroseconds(40'000);
    director->runFrame();
    // The 40 ms since the last paused frame are not passed on: resuming counts as a start, so the
    // first delta is zero, not 0.040000.
    EXPECT_THAT(trace, ::testing::Contains("scheduler update 0.000000"));
}

TEST_F(DirectorTest, StoppedLoopDrawsNothingAndKeepsIntervalChangesUntilStarted) {
    attachView();
    director->runWithScene(TracingScene::create(trace, "scene"));
    director->runFrame();
    director->stopLoop();
    director->setFrameInterval(0.5f);
    EXPECT_TRUE(director->isStopped());
    (new DrainWitness(trace))->autorelease();
    trace.clear();

    director->runFrame();
    // An empty trace means the stopped frame neither polled events nor drained the pool: the
    // witness queued above is still alive.
    EXPECT_THAT(trace, IsEmpty());

    director->startLoop();
    director->runFrame();
    // The same witness goes at the end of the first frame after the restart, so stopping only
    // delays the drain.
    EXPECT_EQ(trace.back(), "pool drained");
    EXPECT_FLOAT_EQ(director->frameInterval(), 0.5f);
}

TEST_F(DirectorTest, AStoppedReusedEventStillReachesEveryListenerNextTime) {
    attachView();
    int laterListenerCalls = 0;
    // Registered first and so called first. While it is present, its stop keeps the second
    // listener's count at 0.
    engine::EventListenerCustom* stopper = director->eventDispatcher()->addCustomListener(
        "director_after_draw", [](engine::EventCustom* event) { event->stopPropagation(); });
    director->eventDispatcher()->addCustomListener("director_after_draw",
                                                   [&](engine::EventCustom*) { ++laterListenerCalls; });
    director->runFrame();
    EXPECT_EQ(laterListenerCalls, 0);

    // The same event object is dispatched again; the stop of the last frame must not carry over.
    director->eventDispatcher()->removeListener(stopper);
    director->runFrame();
    EXPECT_EQ(laterListenerCalls, 1);
}

TEST_F(DirectorTest, AsynchronousFileReadsReportBackInAFrameOfTheDirector) {
    attachView();
    const std::string path = ::testing::TempDir() + "director_async_read.txt";
    ASSERT_TRUE(engine::FileUtils::instance()->writeString("names", path));

    std::string delivered;
    ASSERT_TRUE(
        engine::FileUtils::instance()->readTextAsync(path, [&](std::string text) { delivered = text; }));
    // Once this returns the read is over, but the callback has not run: the result waits for the
    // director's next frame.
    engine::FileUtils::instance()->finishAsyncWork();
    EXPECT_EQ(delivered, "");

    director->runFrame();
    EXPECT_EQ(delivered, "names");
    std::remove(path.c_str());
}

TEST_F(DirectorTest, ReplacingTheRunningSceneExitsTheOldOneWithoutCleanup) {
    attachView();
    TracingScene* first = TracingScene::create(trace, "first");
    director->runWithScene(first);
    director->runFrame();
    TracingScene* second = TracingScene::create(trace, "second");
    director->runWithScene(second);
    trace.clear();
    director->runFrame();
    // Keeps the lifecycle lines of the two scenes and drops their render lines, so changes in
    // drawing don't disturb this check.
    Trace sceneCalls;
    for (const std::string& entry : trace) {
        if (entry.find("render") == std::string::npos &&
            (entry.starts_with("first") || entry.starts_with("second"))) {
            sceneCalls.push_back(entry);
        }
    }
    // The old scene leaves completely before the new one enters. A "first cleanup" entry would
    // break the exact match, which is how the test shows that replacing a scene does not clean it
    // up.
    EXPECT_THAT(sceneCalls, ElementsAre("first exit transition starting", "first exit", "second enter",
                                        "second enter transition done"));
    EXPECT_EQ(director->runningScene(), second);
}

TEST_F(DirectorTest, ShutdownFrameTearsDownInOrderShutsTheViewAndReleasesTheDirector) {
    attachView();
    listenToAllEvents();
    scheduleTracedUpdate();
    TracingScene* scene = TracingScene::create(trace, "scene");
    director->runWithScene(scene);
    director->runFrame();
    trace.clear();

    // Only marks the shutdown. The teardown happens in the next runFrame, which then draws
    // nothing: the expected trace has no "begin frame".
    director->requestShutdown();
    director->runFrame();

    // The scene goes first and the view last. The reset event falls between them, when its
    // listeners can still be reached and the director is still passed as user data.
    EXPECT_THAT(trace, ElementsAre("scene exit", "scene cleanup", "director_reset", "purge program cache",
                                   "view shut down"));
    EXPECT_TRUE(viewDestroyed);
    // The director released itself: asking again builds a fresh one.
    director = Director::createInstance(services());
    EXPECT_EQ(director->totalFrames(), 0u);
    EXPECT_EQ(director->runningScene(), nullptr);
}

TEST_F(DirectorTest, ProjectionNeedsAViewSizeAndFiresItsEventForEveryKind) {
    listenToAllEvents();
    director->setProjection(Projection::Projection2D);
    // Without a view there is no size to project, so the call changes no matrix and sends no
    // event.
    EXPECT_THAT(trace, IsEmpty());
    EXPECT_EQ(director->topMatrix(MatrixStackKind::Projection), engine::Matrix4::IDENTITY);

    attachView();
    // Attaching the view writes lines of its own. They are dropped so that the last check counts
    // just the two setProjection calls.
    trace.clear();
    director->setProjection(Projection::Projection2D);
    engine::Matrix4 orthographic;
    engine::Matrix4::makeOrthographic(0.0f, 450.0f, 0.0f, 240.0f, -1024.0f, 1024.0f, orthographic);
    EXPECT_EQ(director->topMatrix(MatrixStackKind::Projection), orthographic);

    const engine::Matrix4 before = director->topMatrix(MatrixStackKind::Projection);
    director->setProjection(Projection::ProjectionCustom);
    // The custom kind leaves the matrix already on the stack alone, but it is recorded and sends
    // the event like the other kinds.
    EXPECT_EQ(director->topMatrix(MatrixStackKind::Projection), before);
    EXPECT_EQ(director->projection(), Projection::ProjectionCustom);
    EXPECT_THAT(trace, ElementsAre("director_projection_changed", "director_projection_changed"));
}

TEST_F(DirectorTest, PerspectiveProjectionPutsTheEyeAtTheDistanceThatShowsTheHeight) {
    auto* view = new FakeView(trace, viewDestroyed);
    view->setFrameSize(960.0f, 640.0f);
    view->setDesignResolution(960.0f, 640.0f, engine::ResolutionPolicy::Stretch);
    director->setView(view);
    view->release();
    director->setProjection(Projection::Projection3D);

    // 1.1547005 is twice the tangent of 30 degrees, half of the 60 degree field of view. At a
    // distance of 640 / 1.1547005, about 554.26, the view is exactly 640 units high at z = 0, so
    // scene units match design units there.
    const float zEye = 640.0f / 1.1547005f;
    EXPECT_FLOAT_EQ(director->eyeDistance(), zEye);
    engine::Matrix4 perspective;
    // The far plane lies 320 units, half the height, behind the plane z = 0.
    engine::Matrix4::makePerspective(60.0f, 960.0f / 640.0f, 10.0f, zEye + 320.0f, perspective);
    engine::Matrix4 lookAt;
    engine::Matrix4::makeLookAt({480.0f, 320.0f, zEye}, {480.0f, 320.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, lookAt);
    // The product applies the camera first and the perspective second. The camera belongs to the
    // projection stack, which is why model-view stays the identity.
    EXPECT_EQ(director->topMatrix(MatrixStackKind::Projection), perspective * lookAt);
    EXPECT_EQ(director->topMatrix(MatrixStackKind::ModelView), engine::Matrix4::IDENTITY);

    // The centre of the view lands in the centre of the scene, the top-left corner at the
    // top-left of the design area.
    const engine::Vector2D centre = director->toSceneCoordinates({480.0f, 320.0f});
    EXPECT_NEAR(centre.x, 480.0f, 1e-2f);
    EXPECT_NEAR(centre.y, 320.0f, 1e-2f);
    // View y runs downwards and scene y upwards, so y = 0 in the view becomes 640 in the scene.
    const engine::Vector2D corner = director->toSceneCoordinates({0.0f, 0.0f});
    EXPECT_NEAR(corner.x, 0.0f, 1e-2f);
    EXPECT_NEAR(corner.y, 640.0f, 1e-2f);
}

TEST_F(DirectorTest, MatrixStacksPushCopiesAndResetLeavesOneIdentityEach) {
    engine::Matrix4 translation;
    engine::Matrix4::makeTranslation(1.0f, 2.0f, 3.0f, translation);
    director->loadMatrix(MatrixStackKind::Texture, translation);
    director->pushMatrix(MatrixStackKind::Texture);
    EXPECT_EQ(director->topMatrix(MatrixStackKind::Texture), translation);
    // Overwrites the pushed copy. The pop must bring the translation back, which shows that the
    // push copied the matrix and did not share it.
    director->loadMatrix(MatrixStackKind::Texture, engine::Matrix4::ZERO);
    director->popMatrix(MatrixStackKind::Texture);
    EXPECT_EQ(director->topMatrix(MatrixStackKind::Texture), translation);
    EXPECT_EQ(director->topMatrix(MatrixStackKind::ModelView), engine::Matrix4::IDENTITY);

    director->resetMatrixStacks();
    EXPECT_EQ(director->topMatrix(MatrixStackKind::Texture), engine::Matrix4::IDENTITY);
}

TEST_F(DirectorTest, PoppingTheBottomMatrixIsRefusedAndLogged) {
    engine::Matrix4 translation;
    engine::Matrix4::makeTranslation(4.0f, 5.0f, 6.0f, translation);
    director->loadMatrix(MatrixStackKind::Projection, translation);
    // Must exist before the pop, so that the message lands in it.
    engine::testing::LogCapture log;
    director->popMatrix(MatrixStackKind::Projection);
    EXPECT_EQ(log.text(),
              "Director::popMatrix: the projection stack holds only its bottom matrix; nothing popped\n");
    EXPECT_EQ(director->topMatrix(MatrixStackKind::Projection), translation);
}

TEST_F(DirectorTest, AttachingAViewPreparesTheRendererAndEnablesEvents) {
    // Events stay disabled until a view is attached.
    EXPECT_FALSE(director->eventDispatcher()->isEnabled());
    attachView();
    EXPECT_THAT(trace, ElementsAre("gather gpu info", "depth test off, less-equal", "init renderer"));
    EXPECT_TRUE(director->eventDispatcher()->isEnabled());
    EXPECT_EQ(director->viewSizeInPoints(), engine::Size(450.0f, 240.0f));
    director->setContentScale(2.0f);
    // The pixel size is the size in points times the content scale: 450 x 240 at scale 2 gives 900
    // x 480.
    EXPECT_EQ(director->viewSizeInPixels(), engine::Size(900.0f, 480.0f));
}

TEST_F(DirectorTest, ConfigurationChoosesFrameRateStatisticsAndProjection) {
    struct Case {
        const char* name;
        const char* projectionText;
        Projection expectedProjection;
    };
    const Case cases[] = {
        {"2d", "2d", Projection::Projection2D},
        {"3d", "3d", Projection::Projection3D},
        {"custom", "custom", Projection::ProjectionCustom},
        {"unknown text keeps the 3D default", "isometric", Projection::Projection3D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store goes with the director, so each case fills a fresh one before creation.
        Director::destroyInstance();
        engine::Configuration::instance()->setValue("engine.fps", engine::Value(30));
        engine::Configuration::instance()->setValue("engine.display_fps", engine::Value(true));
        engine::Configuration::instance()->setValue("engine.gl.projection", engine::Value(c.projectionText));
        // The settings are read during creation, so the values have to be in the store before this
        // call.
        director = Director::createInstance(services());
        EXPECT_EQ(director->projection(), c.expectedProjection);
        EXPECT_FLOAT_EQ(director->frameInterval(), 1.0f / 30.0f);
        EXPECT_TRUE(director->isDisplayStats());
        // The overlay shows the frame rate, so it keeps frames coming.
        EXPECT_EQ(director->secondsUntilFrameDue(), 0.0);
    }
    // Drops the settings of the last case as well. Otherwise the new director would start at 30
    // frames per second with the overlay on and could not show the defaults.
    Director::destroyInstance();
    director = Director::createInstance(services());
    EXPECT_FLOAT_EQ(director->frameInterval(), 1.0f / 60.0f);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(director->projection(), Projection::Projection3D);
    EXPECT_EQ(director->secondsUntilFrameDue(), engine::kNoFrameDue);
}

// Calls its method from a timer; nothing else.
class TimerTarget final : public engine::Ref {
public:
    void fire(float) {}
};

// Each case starts from a director at rest, adds one reason for a frame through prepare, and
// compares the wait that is then reported. Zero means at once, and kNoFrameDue means that nothing
// asks for a frame.
TEST_F(DirectorTest, FrameIsDueForEachOfItsSourcesAndOnlyThen) {
    struct Case {
        const char* name;
        std::function<void(DirectorTest&)> prepare;
        double expectedSeconds;
    };
    // Being static, it can be named by the captureless lambdas in the table, and it outlives the
    // directors whose schedulers refer to it.
    static TimerTarget timerTarget;
    const Case cases[] = {
        {"nothing to do after the first frame", [](DirectorTest&) {}, engine::kNoFrameDue},
        {"a window event", [](DirectorTest& t) { t.director->view()->noteWindowEvent(); }, 0.0},
        {"requestFrame", [](DirectorTest& t) { t.director->requestFrame(); }, 0.0},
        {"a pending scene",
         [](DirectorTest& t) { t.director->runWithScene(TracingScene::create(t.trace, "next")); }, 0.0},
        {"a pending shutdown", [](DirectorTest& t) { t.director->requestShutdown(); }, 0.0},
        {"continuous frames", [](DirectorTest& t) { t.director->setContinuousFrames(true); }, 0.0},
        {"a per-frame callback", [](DirectorTest& t) { t.scheduleTracedUpdate(); }, 0.0},
        {"a running action",
         [](DirectorTest& t) {
             t.director->actionManager()->addAction(engine::ScaleTo::create(0.1f, 2.0f), t.keptNodes.at(0),
                                                    false);
         },
         0.0},
        {"an action of a paused target",
         [](DirectorTest& t) {
             // The same action as in the case before, but added for a paused target, which must
             // not keep frames coming.
             t.director->actionManager()->addAction(engine::ScaleTo::create(0.1f, 2.0f), t.keptNodes.at(0),
                                                    true);
         },
         engine::kNoFrameDue},
        {"main-thread work", [](DirectorTest& t) { t.director->scheduler()->runOnMainThread([] {}); }, 0.0},
        {"the statistics overlay on", [](DirectorTest& t) { t.director->setDisplayStats(true); }, 0.0},
        {"the overlay switched off, for the frame that removes it",
         [](DirectorTest& t) {
             // The overlay has to be drawn once before it is switched off, so that there is
             // something on screen for the extra frame to remove.
             t.director->setDisplayStats(true);
             t.director->runFrame();
             t.director->setDisplayStats(false);
         },
         0.0},
        {"the overlay switched off once that frame is drawn",
         [](DirectorTest& t) {
             t.director->setDisplayStats(true);
             t.director->runFrame();
             t.director->setDisplayStats(false);
             t.director->runFrame();
         },
         engine::kNoFrameDue},
        {"a timer counted from the start of the last frame",
         [](DirectorTest& t) {
             t.director->scheduler()->scheduleTimer(engine::timerMethod(&TimerTarget::fire), &timerTarget,
                                                    2.0f, false);
             // This frame starts the timer's count. With 0.5 s of its 2 s gone, 1.5 s remain.
             t.director->runFrame();
             t.clock.advanceMicroseconds(500'000);
         },
         1.5},
        {"a timer overdue",
         [](DirectorTest& t) {
             t.director->scheduler()->scheduleTimer(engine::timerMethod(&TimerTarget::fire), &timerTarget,
                                                    2.0f, false);
             t.director->runFrame();
             // The timer is 0.5 s late at this point, and the wait is reported as 0, not as a
             // negative number.
             t.clock.advanceMicroseconds(2'500'000);
         },
         0.0},
        {"paused, the scheduler asks for nothing",
         [](DirectorTest& t) {
             // In the cases above either of these asks for a frame at once. While paused, after
             // one more frame, neither does.
             t.scheduleTracedUpdate();
             t.director->scheduler()->runOnMainThread([] {});
             t.director->pause();
             t.director->runFrame();
         },
         engine::kNoFrameDue},
        {"stopped, window events ask for nothing",
         [](DirectorTest& t) {
             t.director->stopLoop();
             t.director->view()->noteWindowEvent();
             t.director->requestFrame();
         },
         engine::kNoFrameDue},
        {"a request from after the visit asks for the next frame",
         [](DirectorTest& t) {
             t.director->eventDispatcher()->addCustomListener("director_after_draw",
                                                              [&t](engine::EventCustom*) {
                                                                  // The count is 1 after the first frame and still 1
                                                                  // at this point of the second, so the listener asks
                                                                  // once, during that frame.
                                                                  if (t.director->totalFrames() == 1) {
                                                                      t.director->requestFrame();
                                                                  }
                                                              });
             // This request is used up by the frame below. The one made after its visit has to
             // survive that frame.
             t.director->requestFrame();
             t.director->runFrame();
         },
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called by hand to get a new director for each case. The pointer is stale until the next
        // line assigns it again.
        TearDown();
        director = Director::createInstance(services());
        attachView();
        director->runWithScene(TracingScene::create(trace, "scene"));
        // Kept by the vector, so the node survives the pool drain of the frame below and is there
        // for the action cases.
        keptNodes.pushBack(engine::Node::create());
        director->runFrame();
        // Confirms that nothing is due beforehand, so the wait measured next comes from prepare
        // alone.
        ASSERT_EQ(director->secondsUntilFrameDue(), engine::kNoFrameDue);
        c.prepare(*this);
        EXPECT_DOUBLE_EQ(director->secondsUntilFrameDue(), c.expectedSeconds);
        // Removes what the case left behind before the kept node is let go, so no callback or
        // action carries on towards the next case.
        director->scheduler()->unscheduleAll();
        director->actionManager()->removeAllActions();
        keptNodes.clear();
    }
}

TEST_F(DirectorTest, FirstFrameAfterARestGivesUpdatesOneFrameIntervalAndTimersTheRealTime) {
    attachView();
    scheduleTracedUpdate();
    director->runWithScene(TracingScene::create(trace, "scene"));
    director->runFrame();
    clock.advanceMicroseconds(4'000'000);
    // Marks the 4 s as a planned rest. Updates then get a single frame interval, 1/60 s, so motion
    // does not jump, while timers get the full 4 s and stay on time.
    director->noteRest();
    director->runFrame();
    EXPECT_FLOAT_EQ(director->deltaTime(), 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(director->timerDeltaTime(), 4.0f);
    // Only the frame right after the rest is shortened.
    clock.advanceMicroseconds(20'000);
    director->runFrame();
    EXPECT_FLOAT_EQ(director->deltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(director->timerDeltaTime(), 0.02f);
}

TEST_F(DirectorTest, MainThreadWorkWakesTheAttachedViewUntilItIsShutDown) {
    FakeView* view = attachView();
    // Atomic because the hook runs on the posting thread while the test reads the count on its
    // own.
    std::atomic<int> wakeUps{0};
    view->onWakeUp = [&] { ++wakeUps; };
    std::thread poster([&] { director->scheduler()->runOnMainThread([] {}); });
    // Waits for the post to finish, so the count is final when it is compared.
    poster.join();
    EXPECT_EQ(wakeUps, 1);

    engine::Scheduler* scheduler = director->scheduler();
    // The shutdown frame releases the director. This extra reference keeps the scheduler alive for
    // the post that follows.
    scheduler->retain();
    director->requestShutdown();
    director->runFrame();
    // The view is gone by now, so this post must not try to wake it, and the count stays at 1.
    scheduler->runOnMainThread([] {});
    EXPECT_EQ(wakeUps, 1);
    scheduler->release();
}

}  // namespace
