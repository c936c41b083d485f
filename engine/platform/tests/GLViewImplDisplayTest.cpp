#include "engine/platform/GLViewImpl.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/tests/NullGraphics.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerMouse.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Touch.h"
#include "engine/platform/MessageBox.h"
#include "engine/platform/tests/X11Input.h"

namespace engine {
namespace {

std::array<unsigned char, 4> centrePixel(int width, int height)
{
    std::array<unsigned char, 4> pixel{};
    glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

// The program's window, attached to a director without GPU work so that frames and input run
// through the real view.
class GLViewImplDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setMessageBoxSink([this](const std::string& text, const std::string& title) {
            boxes.push_back(title + ": " + text);
        });
        testing::createDirectorWithoutGpu();
        view = GLViewImpl::createWithRect("Pointbridge", Rect(0, 0, 900, 480), 1.0f);
        ASSERT_NE(view, nullptr) << (boxes.empty() ? "" : boxes.front());
        Director::instance()->setView(view);
    }

    void TearDown() override
    {
        Director::destroyInstance();
        AutoreleasePoolStack::instance().currentPool()->drain();
        setMessageBoxSink(nullptr);
    }

    // Polls until the condition holds; the bound only keeps a broken test from hanging.
    bool pollUntil(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 200 && !condition(); ++i) {
            glfwWaitEventsTimeout(0.05);
        }
        return condition();
    }

    GLViewImpl* view = nullptr;
    std::vector<std::string> boxes;
};

TEST_F(GLViewImplDisplayTest, WindowOpensTitledAtTheAskedSizeAndDrawsFrames)
{
    int width = 0;
    int height = 0;
    glfwGetWindowSize(view->window(), &width, &height);
    EXPECT_EQ(width, 900);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(testing::x11WindowTitle(view->window()), "Pointbridge");
    EXPECT_TRUE(view->isContextReady());
    EXPECT_FALSE(view->shouldClose());
    EXPECT_TRUE(view->designResolution().equals(Size(900, 480)));
    EXPECT_TRUE(boxes.empty());

    const std::array<std::array<float, 3>, 3> colours = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    glfwGetFramebufferSize(view->window(), &framebufferWidth, &framebufferHeight);
    for (const auto& colour : colours) {
        glClearColor(colour[0], colour[1], colour[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const auto pixel = centrePixel(framebufferWidth, framebufferHeight);
        EXPECT_EQ(pixel[0], colour[0] * 255);
        EXPECT_EQ(pixel[1], colour[1] * 255);
        EXPECT_EQ(pixel[2], colour[2] * 255);
        Director::instance()->runFrame();
    }
    EXPECT_EQ(Director::instance()->totalFrames(), 3u);
}

TEST_F(GLViewImplDisplayTest, ClickOnTheWindowReachesATouchListenerAsTouchZero)
{
    view->setDesignResolution(450, 240, ResolutionPolicy::Contain);
    Scene* scene = Scene::create();
    Node* button = Node::create();
    button->setEventDispatcher(Director::instance()->eventDispatcher());
    scene->addChild(button);
    std::vector<std::string> heard;
    auto* touches = EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [&heard](Touch* t, Event*) {
        const Vector2D p = t->locationInView();
        heard.push_back("began " + std::to_string(t->id()) + " at " + std::to_string(static_cast<int>(p.x)) + "," +
                        std::to_string(static_cast<int>(p.y)));
        return true;
    };
    touches->onTouchEnded = [&heard](Touch* t, Event*) { heard.push_back("ended " + std::to_string(t->id())); };
    Director::instance()->eventDispatcher()->addListenerForNode(touches, button);
    auto* mouse = EventListenerMouse::create();
    mouse->onMouseDown = [&heard](EventMouse* e) {
        heard.push_back("mouse down " + std::to_string(e->mouseButton()) + " at " +
                        std::to_string(static_cast<int>(e->cursorX())) + "," +
                        std::to_string(static_cast<int>(e->cursorY())));
    };
    Director::instance()->eventDispatcher()->addListenerWithPriority(mouse, 1);
    Director::instance()->runWithScene(scene);
    Director::instance()->runFrame();

    testing::fakeLeftClick(view->window(), 450, 240);
    ASSERT_TRUE(pollUntil([&heard] { return heard.size() >= 3; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"began 0 at 225,120", "mouse down 0 at 225,120", "ended 0"}))
        << "the swallowed touch does not hide the mouse event, which is a separate kind";
}

TEST_F(GLViewImplDisplayTest, KeyPressBecomesAKeyboardEvent)
{
    std::vector<std::string> heard;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&heard](KeyCode code, Event*) {
        heard.push_back("pressed " + std::to_string(static_cast<int>(code)));
    };
    keys->onKeyReleased = [&heard](KeyCode code, Event*) {
        heard.push_back("released " + std::to_string(static_cast<int>(code)));
    };
    Director::instance()->eventDispatcher()->addListenerWithPriority(keys, 1);
    const KeyCode escape = KeyCode::Escape;
    testing::fakeEscapeKey(view->window());
    ASSERT_TRUE(pollUntil([&heard] { return heard.size() >= 2; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"pressed " + std::to_string(static_cast<int>(escape)),
                                               "released " + std::to_string(static_cast<int>(escape))}));
}

TEST_F(GLViewImplDisplayTest, ShutDownAsksTheWindowToCloseAndForgetsIt)
{
    view->retain();
    GLViewImpl* kept = view;
    Director::instance()->requestShutdown();
    Director::instance()->runFrame();
    EXPECT_FALSE(kept->isContextReady());
    EXPECT_TRUE(kept->shouldClose());
    EXPECT_EQ(kept->referenceCount(), 2u) << "the director gave up its reference; the pool and this test remain";
    kept->release();
}

}  // namespace
}  // namespace engine
