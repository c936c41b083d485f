/*
 * Sends pointer motion and button events to a real window and checks that they arrive at a menu
 * item as a press, a drag and a release. The events come back through the window system at some
 * later moment, so after each one the test runs frames until the item shows the effect. Only then
 * is the next event sent, which keeps the steps from overtaking each other.
 */
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/testing/DirectorWindow.h"
#include "engine/testing/X11Input.h"

namespace engine {
namespace {

// The program's window and design resolution (450 x 240 shown twice as large), a menu at the
// view's lower-left corner and one 120 x 36 item centred at (225, 120): window pixels 330 to
// 570 across and 204 to 276 down.
class MenuDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::collectMessageBoxes(boxes);
        testing::openWindowWithoutGpu("Pointbridge", 900, 480, boxes, view);
        if (HasFatalFailure()) return;
        Director* director = Director::instance();
        // The window is exactly twice the design size both ways, so the picture fills it without
        // borders and one design unit is two window pixels.
        view->setDesignResolution(450, 240, ResolutionPolicy::Contain);
        Scene* scene = Scene::create();
        Menu* menu = Menu::create();
        // With anchor and position at zero, the item's position in the menu is also its position
        // in the view.
        menu->setAnchorPoint(Vector2D(0.0f, 0.0f));
        menu->setPosition(0.0f, 0.0f);
        scene->addChild(menu);
        Node* label = Node::create();
        label->setContentSize(Size(120.0f, 36.0f));
        // Counts the calls instead of setting a flag, so that a second call for one click would
        // show.
        item = MenuItemLabel::create(label, [this](Ref*) { ++calls; });
        item->setPosition(225.0f, 120.0f);
        menu->addChild(item);
        director->runWithScene(scene);
        director->runFrame();
    }

    void TearDown() override { testing::closeWindowWithoutGpu(); }

    // Runs frames until the condition holds; the bound only keeps a broken test from hanging.
    bool runFramesUntil(const std::function<bool()>& condition) {
        // The condition is tested before each round and once more at the end, so it must be free
        // of side effects. The waits alone add up to at most 200 x 0.01 = 2 seconds.
        for (int i = 0; i < 200 && !condition(); ++i) {
            glfwWaitEventsTimeout(0.01);
            Director::instance()->runFrame();
        }
        return condition();
    }

    std::vector<std::string> boxes;
    GLViewImpl* view = nullptr;
    MenuItemLabel* item = nullptr;
    int calls = 0;
};

TEST_F(MenuDisplayTest, PressZoomsTheItemAndReleaseOverItCallsBackOnce) {
    GLFWwindow* window = view->window();
    // Window pixel (450, 240) is design point (225, 120), the centre of the item.
    testing::sendPointerMotion(window, 450, 240, false);
    testing::sendButton(window, 1, true, 450, 240);
    ASSERT_TRUE(runFramesUntil([this] { return item->isSelected(); })) << "the press did not reach the item";
    ASSERT_TRUE(runFramesUntil([this] { return item->scale() >= 1.2f; })) << "scale " << item->scale();
    EXPECT_FLOAT_EQ(item->scale(), 1.2f);
    EXPECT_EQ(calls, 0);

    testing::sendButton(window, 1, false, 450, 240);
    ASSERT_TRUE(runFramesUntil([this] { return calls > 0; })) << "the release did not activate the item";
    // Extra frames give a second, unwanted callback the time to show.
    for (int frame = 0; frame < 5; ++frame) Director::instance()->runFrame();
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(item->scale(), 1.0f);
}

TEST_F(MenuDisplayTest, ReleaseOutsideTheItemCallsNothing) {
    GLFWwindow* window = view->window();
    testing::sendPointerMotion(window, 450, 240, false);
    testing::sendButton(window, 1, true, 450, 240);
    ASSERT_TRUE(runFramesUntil([this] { return item->isSelected(); })) << "the press did not reach the item";
    // Window pixel (100, 60) lies left of the item's 330 to 570. Here the last argument is true
    // because the button is held during the motion.
    testing::sendPointerMotion(window, 100, 60, true);
    ASSERT_TRUE(runFramesUntil([this] { return !item->isSelected(); })) << "the drag did not leave the item";
    testing::sendButton(window, 1, false, 100, 60);
    // The scale goes back over several frames, so the test waits for the end before it looks at
    // the calls.
    ASSERT_TRUE(runFramesUntil([this] { return item->scale() <= 1.0f; })) << "scale " << item->scale();
    for (int frame = 0; frame < 5; ++frame) Director::instance()->runFrame();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace engine
