/*
 * Checks how a view converts between frame units and design units, how it tracks touches and how
 * GLFW keys become engine key codes, all without opening a window. The resolution and touch tests
 * share a fixture that attaches a view to a director without GPU. Touches enter through the view
 * in frame units, leave through the director's event dispatcher and are compared as lines of text.
 * The key test needs no director and only asks a desktop view for its codes.
 */
#include "engine/platform/GLView.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/2d/Camera.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/EventTouch.h"
#include "engine/base/Touch.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/testing/NullGraphics.h"

namespace engine {
namespace {

// Fills in the platform hooks with stubs, so that the logic of GLView itself runs without a window
// or a context.
class TestView final : public GLView {
public:
    TestView() = default;
    void shutDown() override { release(); }
    bool isContextReady() override { return true; }
    void swapBuffers() override {}
    void setTextInputActive(bool) override {}
    void waitEvents(double) override {}
    void wakeUp() override {}
    void* nativeWindow() override { return nullptr; }
};

// A director without GPU, a view attached to it, and an all-at-once listener that writes every
// touch event as "<phase>: <index>@(x,y) ...".
class GLViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::createDirectorWithoutGpu();
        view = new TestView();
        view->setFrameSize(1920.0f, 1080.0f);
        Director::instance()->setView(view);
        auto* listener = EventListenerTouchAllAtOnce::create();
        // Builds one handler per phase. The inner lambda keeps only the pointer to the phase name,
        // which is enough because each name passed below is a string literal.
        auto record = [this](const char* phase) {
            return [this, phase](const std::vector<Touch*>& touches, Event*) {
                std::string line = phase;
                line += ":";
                for (Touch* t : touches) {
                    const Vector2D p = t->locationInView();
                    line += " " + std::to_string(t->id()) + "@(" + format(p.x) + "," + format(p.y) + ")";
                }
                heard.push_back(line);
            };
        };
        listener->onTouchesBegan = record("began");
        listener->onTouchesMoved = record("moved");
        listener->onTouchesEnded = record("ended");
        listener->onTouchesCancelled = record("cancelled");
        Director::instance()->eventDispatcher()->addListenerWithPriority(listener, 1);
    }

    // The cancellations come first, while the director, its dispatcher and the listener still
    // exist. begunIds also holds ids that have ended or were ignored, so some of these calls name
    // touches the view no longer tracks. The view is released after the director is gone, and the
    // pool is drained last so that nothing it holds lives on into the next test.
    void TearDown() override {
        for (PlatformTouchId id : begunIds) {
            const float zero = 0.0f;
            view->touchesCancelled(1, &id, &zero, &zero);
        }
        Director::destroyInstance();
        view->release();
        AutoreleasePoolStack::instance().currentPool()->drain();
    }

    // %g prints six significant digits without trailing zeros, so 10.0 becomes "10" and tiny
    // rounding errors of the unit conversion do not show in the compared lines.
    static std::string format(float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        return text;
    }

    void begin(PlatformTouchId id, float x, float y) {
        // Noted before the call and whatever the view makes of it, so that TearDown covers every
        // id a test began through this helper.
        begunIds.push_back(id);
        view->touchesBegan(1, &id, &x, &y);
    }
    void end(PlatformTouchId id, float x, float y) { view->touchesEnded(1, &id, &x, &y); }

    TestView* view = nullptr;
    std::vector<PlatformTouchId> begunIds;
    std::vector<std::string> heard;
};

TEST_F(GLViewTest, DesignResolutionPolicies) {
    // Cover, traced: the ratios are 1920/960 = 2 and 1080/640 = 1.6875, and 2 wins. The design
    // then fills 1920x1280, so the viewport starts at (1080 - 1280) / 2 = -100. In design units
    // 1080/2 = 540 of the height stay visible, starting 100/2 = 50 above the lower edge.
    struct Case {
        const char* name;
        Size frame;
        Size design;
        ResolutionPolicy policy;
        float scaleX;
        float scaleY;
        Size designAfter;
        Rect viewport;
        Size visibleSize;
        Vector2D visibleOrigin;
    };
    // Contain takes 1.6875, so the width fills 960 * 1.6875 = 1620 and leaves (1920 - 1620) / 2 =
    // 150 on each side. FitHeight scales by 500/640 = 0.78125 and widens the design to
    // 1000/0.78125 = 1280. FitWidth scales by 1000/500 = 2 and changes the design height from 400
    // to 500/2 = 250. Stretch keeps 2 and 500/400 = 1.25 apart, so nothing is cut or left empty.
    const Case cases[] = {
        {"cover takes the larger ratio",
         {1920, 1080},
         {960, 640},
         ResolutionPolicy::Cover,
         2.0f,
         2.0f,
         {960, 640},
         {0, -100, 1920, 1280},
         {960, 540},
         {0, 50}},
        {"contain takes the smaller ratio",
         {1920, 1080},
         {960, 640},
         ResolutionPolicy::Contain,
         1.6875f,
         1.6875f,
         {960, 640},
         {150, 0, 1620, 1080},
         {960, 640},
         {0, 0}},
        {"fit height widens the design",
         {1000, 500},
         {960, 640},
         ResolutionPolicy::FitHeight,
         0.78125f,
         0.78125f,
         {1280, 640},
         {0, 0, 1000, 500},
         {1280, 640},
         {0, 0}},
        {"fit width heightens the design",
         {1000, 500},
         {500, 400},
         ResolutionPolicy::FitWidth,
         2.0f,
         2.0f,
         {500, 250},
         {0, 0, 1000, 500},
         {500, 250},
         {0, 0}},
        {"stretch keeps both ratios",
         {1000, 500},
         {500, 400},
         ResolutionPolicy::Stretch,
         2.0f,
         1.25f,
         {500, 400},
         {0, 0, 1000, 500},
         {500, 400},
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run on the same view, so each must replace both the frame and the design of
        // the one before. The frame goes first because the scale is worked out from it.
        view->setFrameSize(c.frame.width, c.frame.height);
        view->setDesignResolution(c.design.width, c.design.height, c.policy);
        EXPECT_FLOAT_EQ(view->scaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(view->scaleY(), c.scaleY);
        EXPECT_TRUE(view->designResolution().equals(c.designAfter));
        EXPECT_TRUE(view->viewportRect().equals(c.viewport));
        EXPECT_TRUE(view->visibleSize().equals(c.visibleSize));
        EXPECT_TRUE(view->visibleOrigin().equals(c.visibleOrigin));
        EXPECT_TRUE(Director::instance()->viewSizeInPoints().equals(c.designAfter))
            << "the director lays out in the design resolution";
    }
}

TEST_F(GLViewTest, ZeroSizesChangeNothingAndTheFirstFrameSizeIsTheDesign) {
    // The fixture's view got its first frame size in SetUp, so only a new view can show what the
    // first one does.
    auto* fresh = new TestView();
    fresh->setFrameSize(800.0f, 600.0f);
    EXPECT_TRUE(fresh->designResolution().equals(Size(800.0f, 600.0f)));
    fresh->setFrameSize(400.0f, 300.0f);
    EXPECT_TRUE(fresh->designResolution().equals(Size(800.0f, 600.0f))) << "only a zero design is replaced";
    fresh->release();

    view->setDesignResolution(960.0f, 640.0f, ResolutionPolicy::Contain);
    // One zero side is enough to refuse the whole call: the policy stays Contain along with the
    // old size.
    view->setDesignResolution(0.0f, 100.0f, ResolutionPolicy::Cover);
    EXPECT_EQ(view->resolutionPolicy(), ResolutionPolicy::Contain);
    EXPECT_TRUE(view->designResolution().equals(Size(960.0f, 640.0f)));
    view->setFrameSize(0.0f, 0.0f);
    view->updateDesignResolution();
    EXPECT_FLOAT_EQ(view->scaleX(), 1.6875f) << "a minimised frame keeps the last scale";
}

// Contain gives scale 1.6875 and a left margin of 150. So x = 10 * 1.6875 + 150 = 166.875, y =
// 33.75, width = 168.75 and height = 84.375, and each loses its fraction instead of being rounded.
TEST_F(GLViewTest, ViewportInPointsBecomesTheDefaultCameraViewportInFrameUnits) {
    view->setDesignResolution(960.0f, 640.0f, ResolutionPolicy::Contain);
    view->setViewportInPoints(10.0f, 20.0f, 100.0f, 50.0f);
    const Camera::Viewport& viewport = Camera::defaultViewport();
    EXPECT_EQ(viewport.x, 166);
    EXPECT_EQ(viewport.y, 33);
    EXPECT_EQ(viewport.width, 168u);
    EXPECT_EQ(viewport.height, 84u);
}

// The margin is taken off before dividing by the scale: (166.875 - 150) / 1.6875 = 10 and 33.75 /
// 1.6875 = 20. A touch on the viewport's corner, (150, 0), therefore ends at (0,0). The forces
// passed with the move do not alter its position.
TEST_F(GLViewTest, TouchPositionsAreConvertedToDesignUnits) {
    view->setDesignResolution(960.0f, 640.0f, ResolutionPolicy::Contain);
    begin(7, 150.0f + 16.875f, 33.75f);
    const PlatformTouchId id = 7;
    const float x = 150.0f + 168.75f;
    const float y = 337.5f;
    const float force = 0.5f;
    const float maxForce = 1.0f;
    view->touchesMoved(1, &id, &x, &y, &force, &maxForce);
    end(7, 150.0f, 0.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"began: 0@(10,20)", "moved: 0@(100,200)", "ended: 0@(0,0)"}));
}

// Id 100 takes index 0 and 200 takes index 1. Ending 100 frees index 0, which 300 then gets. The
// three moves arrive in one call and make one event, from which 555 is left out because it never
// began.
TEST_F(GLViewTest, TouchBookkeeping) {
    begin(100, 1, 1);
    begin(100, 2, 2);
    begin(200, 3, 3);
    end(999, 4, 4);
    end(100, 5, 5);
    begin(300, 6, 6);
    const PlatformTouchId moved[] = {300, 200, 555};
    const float xs[] = {7, 8, 9};
    const float ys[] = {7, 8, 9};
    view->touchesMoved(3, moved, xs, ys);
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "began: 0@(1,1)",
                         "began: 1@(3,3)",
                         "ended: 0@(5,5)",
                         "began: 0@(6,6)",
                         "moved: 0@(7,7) 1@(8,8)",
                     }))
        << "a repeated Began and an unknown Ended are ignored; the lowest free index is reused";
}

TEST_F(GLViewTest, SixteenthSimultaneousTouchIsIgnored) {
    // Ids 1 to 16 are begun. The first fifteen take indices 0 to 14, and id 16 finds no free
    // index, so it is never reported.
    for (PlatformTouchId id = 1; id <= GLView::kMaxTouches + 1; ++id) {
        begin(id, 0, 0);
    }
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(GLView::kMaxTouches));
    EXPECT_EQ(heard.back(), "began: 14@(0,0)");
    end(GLView::kMaxTouches + 1, 0, 0);
    EXPECT_EQ(heard.size(), static_cast<std::size_t>(GLView::kMaxTouches)) << "the ignored touch never ends";
}

TEST_F(GLViewTest, EndedTouchesAreReleasedAfterTheDispatch) {
    Touch* kept = nullptr;
    auto* keeper = EventListenerTouchAllAtOnce::create();
    // The handler takes its own reference while the touch is still alive in the dispatch. It
    // captures a local by reference and handles Ended only, so the cancellations in TearDown, when
    // that local is gone, do not reach it.
    keeper->onTouchesEnded = [&kept](const std::vector<Touch*>& touches, Event*) {
        kept = touches.front();
        kept->retain();
    };
    Director::instance()->eventDispatcher()->addListenerWithPriority(keeper, 2);
    begin(1, 0, 0);
    end(1, 0, 0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->referenceCount(), 1u) << "the table gave up its reference";
    kept->release();
}

TEST_F(GLViewTest, TouchLocationIsInSceneCoordinates) {
    view->setDesignResolution(960.0f, 640.0f, ResolutionPolicy::Contain);
    Director::instance()->setProjection(Projection::Projection2D);
    Vector2D location;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&location](const std::vector<Touch*>& touches, Event*) {
        location = touches.front()->location();
    };
    Director::instance()->eventDispatcher()->addListenerWithPriority(listener, 2);
    begin(1, 150.0f + 16.875f, 33.75f);
    EXPECT_NEAR(location.x, 10.0f, 1e-3f);
    // The touch lies 20 design units below the top edge, which is 640 - 20 = 620 counted from the
    // bottom.
    EXPECT_NEAR(location.y, 620.0f, 1e-3f) << "scene y grows upwards";
}

// A desktop view that never starts GLFW: enough to read its key table.
class KeyTableView final : public GLViewImpl {
public:
    KeyTableView() : GLViewImpl(false) {}
};

TEST(GLViewImplKeyTableTest, GlfwKeysMapToEngineKeyCodes) {
    struct Case {
        const char* name;
        int glfwKey;
        int keyCode;
    };
    // The codes are written as plain numbers, so a renumbered enumerator fails here. Several keys
    // share a code: keypad digits with the main row, world 1 with the grave accent, left super
    // with right super. Keypad enter has its own, 35 against 164. Keys without a counterpart, such
    // as F13, and numbers outside the table give 0.
    const Case cases[] = {
        {"no key", GLFW_KEY_UNKNOWN, 0},
        {"space", GLFW_KEY_SPACE, 59},
        {"apostrophe", GLFW_KEY_APOSTROPHE, 67},
        {"comma", GLFW_KEY_COMMA, 72},
        {"slash", GLFW_KEY_SLASH, 75},
        {"0", GLFW_KEY_0, 76},
        {"9", GLFW_KEY_9, 85},
        {"semicolon", GLFW_KEY_SEMICOLON, 87},
        {"equal", GLFW_KEY_EQUAL, 89},
        {"A", GLFW_KEY_A, 124},
        {"Z", GLFW_KEY_Z, 149},
        {"backslash", GLFW_KEY_BACKSLASH, 120},
        {"grave accent", GLFW_KEY_GRAVE_ACCENT, 123},
        {"world 1", GLFW_KEY_WORLD_1, 123},
        {"world 2", GLFW_KEY_WORLD_2, 0},
        {"escape", GLFW_KEY_ESCAPE, 6},
        {"enter", GLFW_KEY_ENTER, 164},
        {"backspace", GLFW_KEY_BACKSPACE, 7},
        {"up", GLFW_KEY_UP, 28},
        {"end", GLFW_KEY_END, 24},
        {"pause", GLFW_KEY_PAUSE, 1},
        {"F1", GLFW_KEY_F1, 47},
        {"F12", GLFW_KEY_F12, 58},
        {"F13", GLFW_KEY_F13, 0},
        {"F25", GLFW_KEY_F25, 0},
        {"keypad 0", GLFW_KEY_KP_0, 76},
        {"keypad 9", GLFW_KEY_KP_9, 85},
        {"keypad decimal", GLFW_KEY_KP_DECIMAL, 74},
        {"keypad enter", GLFW_KEY_KP_ENTER, 35},
        {"keypad equal", GLFW_KEY_KP_EQUAL, 89},
        {"left super", GLFW_KEY_LEFT_SUPER, 19},
        {"right super", GLFW_KEY_RIGHT_SUPER, 19},
        {"right alt", GLFW_KEY_RIGHT_ALT, 17},
        {"menu", GLFW_KEY_MENU, 0},
        {"a key the table lacks", 1000, 0},
    };
    auto* view = new KeyTableView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(view->keyCodeFor(c.glfwKey)), c.keyCode);
    }
    view->release();
}

}  // namespace
}  // namespace engine
