/*
 * Drives a real GLFW window on an X11 display and checks what the view makes of its input, size,
 * focus, scale and dropped files. Stimuli take two ways: the X11 helpers send input that arrives
 * later through polling, while other tests fetch the window's GLFW callback and call it directly,
 * so the effect can be checked at once. The view passes events to the director's dispatcher, where
 * listeners write them down as strings or values, mostly compared in order of arrival. The
 * director is shared by view and tests, so it has to exist before listeners are added and is taken
 * down after the test.
 */
#include "engine/platform/GLViewImpl.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerMouse.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/Touch.h"
#include "engine/platform/TextInputDispatcher.h"
#include "engine/testing/DirectorWindow.h"
#include "engine/testing/NullGraphics.h"
#include "engine/testing/X11Input.h"

namespace engine {
namespace {

// Needs a current GL context. GL counts rows from the bottom, which makes no difference at the
// centre. One RGBA pixel is four bytes, exactly what the array holds.
std::array<unsigned char, 4> centrePixel(int width, int height) {
    std::array<unsigned char, 4> pixel{};
    glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

// The program's window, attached to a director without GPU work so that frames and input run
// through the real view.
class GLViewImplDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Inside this namespace testing:: means engine::testing, and GoogleTest is reached as
        // ::testing. Collecting starts before the window opens so that a message shown during
        // opening is already caught.
        testing::collectMessageBoxes(boxes);
        testing::openWindowWithoutGpu("Pointbridge", 900, 480, boxes, view);
    }

    void TearDown() override { testing::closeWindowWithoutGpu(); }

    // Polls until the condition holds; the bound only keeps a broken test from hanging.
    bool pollUntil(const std::function<bool()>& condition) {
        // Without any events this gives up after 200 waits of 0.05 s, about ten seconds. An event
        // ends a wait early, so a busy queue uses up the turns sooner. The condition is tested
        // before the first wait, so one that already holds costs no time.
        for (int i = 0; i < 200 && !condition(); ++i) {
            glfwWaitEventsTimeout(0.05);
        }
        // Asks once more, because the last wait may have brought the awaited event. The condition
        // can therefore run several times and must not change what it looks at.
        return condition();
    }

    // Records each keyboard event as "pressed <code>" or "released <code>".
    static void recordKeys(std::vector<std::string>& heard) {
        // The handlers keep a reference to the caller's list, so the list has to live as long as
        // events can reach them.
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [&heard](KeyCode code, Event*) {
            heard.push_back("pressed " + std::to_string(static_cast<int>(code)));
        };
        keys->onKeyReleased = [&heard](KeyCode code, Event*) {
            heard.push_back("released " + std::to_string(static_cast<int>(code)));
        };
        Director::instance()->eventDispatcher()->addListenerWithPriority(keys, 1);
    }

    // Filled in by openWindowWithoutGpu through a reference.
    GLViewImpl* view = nullptr;
    std::vector<std::string> boxes;
};

TEST_F(GLViewImplDisplayTest, WindowOpensTitledAtTheAskedSizeAndDrawsFrames) {
    int width = 0;
    int height = 0;
    glfwGetWindowSize(view->window(), &width, &height);
    EXPECT_EQ(width, 900);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(testing::x11WindowTitle(view->window()), "Pointbridge");
    EXPECT_TRUE(view->isContextReady());
    EXPECT_FALSE(view->shouldClose());
    // No design resolution has been set yet, so it equals the window size.
    EXPECT_TRUE(view->designResolution().equals(Size(900, 480)));
    EXPECT_TRUE(boxes.empty());

    const std::array<std::array<float, 3>, 3> colours = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // The framebuffer can have more pixels than the window has units, so the centre is worked out
    // from the framebuffer's size.
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    glfwGetFramebufferSize(view->window(), &framebufferWidth, &framebufferHeight);
    for (const auto& colour : colours) {
        glClearColor(colour[0], colour[1], colour[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Read back before runFrame, since the contents of the back buffer are undefined once
        // buffers have been swapped. A component of 1 must read as 255 and 0 as 0.
        const auto pixel = centrePixel(framebufferWidth, framebufferHeight);
        EXPECT_EQ(pixel[0], colour[0] * 255);
        EXPECT_EQ(pixel[1], colour[1] * 255);
        EXPECT_EQ(pixel[2], colour[2] * 255);
        Director::instance()->runFrame();
    }
    // One frame for each of the three colours; this also shows that opening the window ran none.
    EXPECT_EQ(Director::instance()->totalFrames(), 3u);
}

TEST_F(GLViewImplDisplayTest, ClickOnTheWindowReachesATouchListenerAsTouchZero) {
    // Half the window's size in both directions, so one design unit is two window units.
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
        heard.push_back("began " + std::to_string(t->id()) + " at " + std::to_string(static_cast<int>(p.x)) +
                        "," + std::to_string(static_cast<int>(p.y)));
        // Accepts the touch, so that its end is reported to this same listener.
        return true;
    };
    touches->onTouchEnded = [&heard](Touch* t, Event*) {
        heard.push_back("ended " + std::to_string(t->id()));
    };
    Director::instance()->eventDispatcher()->addListenerForNode(touches, button);
    auto* mouse = EventListenerMouse::create();
    mouse->onMouseDown = [&heard](EventMouse* e) {
        heard.push_back("mouse down " + std::to_string(e->mouseButton()) + " at " +
                        std::to_string(static_cast<int>(e->cursorX())) + "," +
                        std::to_string(static_cast<int>(e->cursorY())));
    };
    Director::instance()->eventDispatcher()->addListenerWithPriority(mouse, 1);
    Director::instance()->runWithScene(scene);
    // One frame is run before the click so that the new scene is in place when the input arrives.
    Director::instance()->runFrame();

    // The window's centre, 450,240, halves to 225,120. Touches count y from the top and the mouse
    // from the bottom, but at the centre both give 120.
    testing::fakeLeftClick(view->window(), 450, 240);
    // No handler is set for the mouse button going up, so three entries are the complete list.
    ASSERT_TRUE(pollUntil([&heard] { return heard.size() >= 3; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"began 0 at 225,120", "mouse down 0 at 225,120", "ended 0"}))
        << "the swallowed touch does not hide the mouse event, which is a separate kind";
}

TEST_F(GLViewImplDisplayTest, KeyPressBecomesAKeyboardEvent) {
    std::vector<std::string> heard;
    recordKeys(heard);
    const KeyCode escape = KeyCode::Escape;
    testing::fakeEscapeKey(view->window());
    ASSERT_TRUE(pollUntil([&heard] { return heard.size() >= 2; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"pressed " + std::to_string(static_cast<int>(escape)),
                                               "released " + std::to_string(static_cast<int>(escape))}));
}

TEST_F(GLViewImplDisplayTest, KeyEventsCarryTheModifiersHeldWithThem) {
    struct Case {
        const char* name;
        testing::TestKey key;
        testing::TestModifiers held;
        KeyCode code;
        KeyModifiers expected;
    };
    // The test modifiers are joined through casts to unsigned, while KeyModifiers has its own |
    // operator.
    const Case cases[] = {
        {"V alone", testing::TestKey::V, testing::TestModifiers::None, KeyCode::V, KeyModifiers::None},
        {"Ctrl+V", testing::TestKey::V, testing::TestModifiers::Control, KeyCode::V, KeyModifiers::Control},
        {"Shift+Tab", testing::TestKey::Tab, testing::TestModifiers::Shift, KeyCode::Tab,
         KeyModifiers::Shift},
        {"Ctrl+Alt+V", testing::TestKey::V,
         static_cast<testing::TestModifiers>(static_cast<unsigned>(testing::TestModifiers::Control) |
                                             static_cast<unsigned>(testing::TestModifiers::Alt)),
         KeyCode::V, KeyModifiers::Control | KeyModifiers::Alt},
    };
    std::vector<std::pair<KeyCode, KeyModifiers>> heard;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&heard](KeyCode code, Event* event) {
        heard.emplace_back(code, static_cast<EventKeyboard*>(event)->modifiers());
    };
    Director::instance()->eventDispatcher()->addListenerWithPriority(keys, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        testing::sendKey(view->window(), c.key, true, c.held);
        // Three cases use V. Without this release GLFW would take the next press of V for a
        // repeat, and repeats do not become keyboard events.
        testing::sendKey(view->window(), c.key, false, c.held);
        // One entry is enough: the listener has no handler for releases, so the front of the list
        // is this case's press.
        ASSERT_TRUE(pollUntil([&heard] { return !heard.empty(); }));
        EXPECT_EQ(heard.front().first, c.code);
        EXPECT_EQ(heard.front().second, c.expected);
    }
}

// The cast cuts toward zero, so 224.9 would be written as 224 and -0.5 as 0. The positions
// expected below are whole numbers.
std::string point(float x, float y) {
    return std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
}

// Writes touches, mouse events and the resize event in the order they arrive.
class InputRecorder {
public:
    // The handlers registered here hold a pointer to this recorder, so it must stay at its address
    // for as long as the dispatcher can send events.
    explicit InputRecorder(EventDispatcher* dispatcher) {
        auto* touches = EventListenerTouchAllAtOnce::create();
        // Makes one handler per phase. The inner lambda copies the phase pointer, which stays
        // valid after the constructor because the callers pass string literals.
        auto record = [this](const char* phase) {
            return [this, phase](const std::vector<Touch*>& list, Event*) {
                for (Touch* t : list) {
                    const Vector2D p = t->locationInView();
                    heard.push_back(std::string("touch ") + phase + " " + std::to_string(t->id()) + " at " +
                                    point(p.x, p.y));
                }
            };
        };
        touches->onTouchesBegan = record("began");
        touches->onTouchesMoved = record("moved");
        touches->onTouchesEnded = record("ended");
        touches->onTouchesCancelled = record("cancelled");
        dispatcher->addListenerWithPriority(touches, 1);
        auto* mouse = EventListenerMouse::create();
        // Same pattern for the mouse. The button is written too, since a move with nothing pressed
        // reports -1 and a move during a left press reports 0.
        auto recordMouse = [this](const char* kind) {
            return [this, kind](EventMouse* e) {
                heard.push_back(std::string(kind) + " " + std::to_string(e->mouseButton()) + " at " +
                                point(e->cursorX(), e->cursorY()));
            };
        };
        mouse->onMouseDown = recordMouse("down");
        mouse->onMouseUp = recordMouse("up");
        mouse->onMouseMove = recordMouse("move");
        mouse->onMouseScroll = [this](EventMouse* e) {
            heard.push_back("scroll " + point(e->scrollX(), e->scrollY()));
        };
        dispatcher->addListenerWithPriority(mouse, 2);
        dispatcher->addCustomListener("glview_window_resized",
                                      [this](EventCustom*) { heard.push_back("resized"); });
    }

    // Touches, mouse events and resizes share one list so that their order relative to each other
    // can be checked. Tests clear it between steps.
    std::vector<std::string> heard;
};

// Takes the place of a text field and writes down which of the three delegate calls it receives,
// with the text or key code.
class RecordingTextField final : public TextInputDelegate {
public:
    // The view refers to the caller's characters, so the text is copied into a string of its own.
    void insertText(std::string_view utf8) override { heard.push_back("insert " + std::string(utf8)); }
    void controlKey(KeyCode key) override {
        heard.push_back("control " + std::to_string(static_cast<int>(key)));
    }
    void deleteBackward() override { heard.push_back("delete backward"); }

    std::vector<std::string> heard;
};

TEST_F(GLViewImplDisplayTest, MouseBecomesTouchZeroOnlyInsideTheViewportAndOnlyWhilePressed) {
    // Design 450 x 480 in a 900 x 480 frame: the viewport is the middle half, x 225 to 675.
    view->setDesignResolution(450, 480, ResolutionPolicy::Contain);
    // The smaller of 900/450 and 480/480 gives scale 1, which leaves a margin of (900 - 450) / 2 =
    // 225 on either side. Window x minus 225 is therefore design x.
    InputRecorder input(Director::instance()->eventDispatcher());
    GLFWwindow* window = view->window();
    // Waits for as many entries as expected, then compares the whole list, so a surplus entry that
    // has already arrived fails as well. Clearing at the end lets the next step start from
    // nothing. A failed ASSERT leaves this lambda, not the test.
    auto expect = [&](std::vector<std::string> expected) {
        ASSERT_TRUE(pollUntil([&] { return input.heard.size() >= expected.size(); }));
        EXPECT_EQ(input.heard, expected);
        input.heard.clear();
    };

    // Left of the viewport: x is 100 - 225 = -125 and the mouse's y, counted from the bottom, 480
    // - 100 = 380. Mouse events are still sent there, but no touch begins.
    testing::fakeLeftClick(window, 100, 100);
    expect({"move -1 at -125,380", "down 0 at -125,380", "up 0 at -125,380"});

    // Inside the viewport now, but with no press before it: neither the move nor the lone release
    // may produce a touch.
    testing::sendPointerMotion(window, 450, 100, false);
    testing::sendButton(window, 1, false, 450, 100);
    expect({"move -1 at 225,380", "up 0 at 225,380"});

    // The same point shows both directions of y: 100 from the top for the touch, 380 from the
    // bottom for the mouse. X11 button 1 is the left one, which GLFW numbers 0.
    testing::sendButton(window, 1, true, 450, 100);
    expect({"touch began 0 at 225,100", "down 0 at 225,380"});
    testing::sendPointerMotion(window, 460, 110, true);
    expect({"touch moved 0 at 235,110", "move 0 at 235,370"});
    testing::sendButton(window, 1, false, 460, 110);
    expect({"touch ended 0 at 235,110", "up 0 at 235,370"});

    // X11 reports a wheel step up as button 4, and GLFW turns it into a y offset of +1. The event
    // carries -1, so the view reverses the sign.
    testing::sendButton(window, 4, true, 460, 110);
    expect({"scroll 0,-1"});
}

TEST_F(GLViewImplDisplayTest, HeldInputIsReadAndDroppedAndAPressInProgressIsCancelled) {
    view->setDesignResolution(450, 480, ResolutionPolicy::Contain);
    InputRecorder input(Director::instance()->eventDispatcher());
    // Keys go into the same list as touches and mouse events, so a key that got through while
    // input is held would show in the checks below.
    recordKeys(input.heard);
    std::vector<std::string> dropped;
    Director::instance()->eventDispatcher()->addCustomListener(
        kFilesDroppedEventName, [&dropped](EventCustom*) { dropped.emplace_back("drop"); });
    GLFWwindow* window = view->window();
    auto expect = [&](std::vector<std::string> expected) {
        ASSERT_TRUE(pollUntil([&] { return input.heard.size() >= expected.size(); }));
        EXPECT_EQ(input.heard, expected);
        input.heard.clear();
    };

    testing::sendPointerMotion(window, 450, 100, false);
    testing::sendButton(window, 1, true, 450, 100);
    expect({"move -1 at 225,380", "touch began 0 at 225,100", "down 0 at 225,380"});
    // The cancellation is sent from within this call, at the touch's last position, so the list is
    // checked without polling.
    view->holdInput();
    EXPECT_TRUE(view->inputHeld());
    EXPECT_EQ(input.heard, (std::vector<std::string>{"touch cancelled 0 at 225,100"}));
    input.heard.clear();

    testing::sendPointerMotion(window, 460, 110, true);
    testing::sendButton(window, 1, false, 460, 110);
    testing::fakeLeftClick(window, 300, 200);
    testing::sendButton(window, 4, true, 300, 200);
    testing::fakeEscapeKey(window);
    // Nothing is expected here, so there is no entry to poll for. The sent events must first have
    // reached the window and then be read by the view; otherwise the empty list would prove
    // nothing.
    testing::waitForSentEvents();
    view->pollEvents();
    // GLFW has no getter for callbacks: setting a new one returns the old one, which is put back
    // straight away and then called by hand.
    const GLFWdropfun drop = glfwSetDropCallback(window, nullptr);
    glfwSetDropCallback(window, drop);
    const char* paths[] = {"/home/officer/names.csv"};
    drop(window, 1, paths);
    EXPECT_EQ(input.heard, std::vector<std::string>{});
    EXPECT_EQ(dropped, std::vector<std::string>{});

    view->releaseInput();
    EXPECT_FALSE(view->inputHeld());
    // The pointer went on moving while held: a press with no move before it is where it went.
    testing::sendButton(window, 1, true, 300, 200);
    // Window position 300,200 gives x 300 - 225 = 75 and, for the mouse, y 480 - 200 = 280. No
    // move entry comes first, because the moves were read while input was held.
    expect({"touch began 0 at 75,200", "down 0 at 75,280"});
    testing::sendButton(window, 1, false, 300, 200);
    expect({"touch ended 0 at 75,200", "up 0 at 75,280"});
}

TEST_F(GLViewImplDisplayTest, ResizeKeepsTheDesignResolutionAndAMinimisedWindowChangesNothing) {
    view->setDesignResolution(450, 240, ResolutionPolicy::Contain);
    InputRecorder input(Director::instance()->eventDispatcher());
    // Taken out and put back to get hold of it. Calling it plays a resize without changing the
    // real window, so the sizes do not depend on a window manager.
    GLFWwindowsizefun windowSize = glfwSetWindowSizeCallback(view->window(), nullptr);
    glfwSetWindowSizeCallback(view->window(), windowSize);
    ASSERT_NE(windowSize, nullptr);

    // A minimised window reports 0 by 0. The frame keeps its old size, and listeners are not told.
    windowSize(view->window(), 0, 0);
    EXPECT_TRUE(view->frameSize().equals(Size(900, 480)));
    EXPECT_TRUE(input.heard.empty());

    windowSize(view->window(), 1800, 960);
    EXPECT_TRUE(view->frameSize().equals(Size(1800, 960)));
    EXPECT_TRUE(view->designResolution().equals(Size(450, 240)));
    // The frame has grown to 1800 by 960 while the design stays 450 by 240, so the scale is 1800 /
    // 450 = 4.
    EXPECT_FLOAT_EQ(view->scaleX(), 4.0f);
    EXPECT_EQ(input.heard, (std::vector<std::string>{"resized"}));
}

TEST_F(GLViewImplDisplayTest, FocusChangesBecomeCustomEvents) {
    std::vector<std::string> heard;
    for (const char* name : {"glview_window_focused", "glview_window_unfocused"}) {
        Director::instance()->eventDispatcher()->addCustomListener(name, [&heard, name](EventCustom* event) {
            // Event data would add a suffix to the entry, so the plain names expected below also
            // show that focus events carry none.
            heard.push_back(std::string(name) + (event->userData() == nullptr ? "" : " with data"));
        });
    }
    GLFWwindowfocusfun focus = glfwSetWindowFocusCallback(view->window(), nullptr);
    glfwSetWindowFocusCallback(view->window(), focus);
    ASSERT_NE(focus, nullptr);
    focus(view->window(), GLFW_TRUE);
    focus(view->window(), GLFW_FALSE);
    EXPECT_EQ(heard, (std::vector<std::string>{"glview_window_focused", "glview_window_unfocused"}));
}

TEST_F(GLViewImplDisplayTest, DroppedFilesBecomeOneCustomEventWithTheirPathsInOrder) {
    std::vector<std::vector<std::string>> heard;
    Director::instance()->eventDispatcher()->addCustomListener(
        kFilesDroppedEventName, [&heard](EventCustom* event) {
            // The event's data is a pointer to a list of paths. It is copied here, during the
            // dispatch, so nothing depends on it afterwards.
            heard.push_back(*static_cast<const std::vector<std::string>*>(event->userData()));
        });
    GLFWdropfun drop = glfwSetDropCallback(view->window(), nullptr);
    glfwSetDropCallback(view->window(), drop);
    ASSERT_NE(drop, nullptr);
    // The two escaped bytes are the UTF-8 form of one accented letter; the dot ends the hex
    // escape. Capitals, the space and the accent must come through unchanged.
    const char* paths[] = {"/home/officer/Names.CSV", "/home/officer/dkp-history \xC3\xA9.xml"};
    drop(view->window(), 2, paths);
    EXPECT_EQ(heard, (std::vector<std::vector<std::string>>{{paths[0], paths[1]}}));
}

TEST_F(GLViewImplDisplayTest, FramebufferTwiceTheFrameDoublesThePixelRatioUntilItMatchesAgain) {
    view->setDesignResolution(450, 240, ResolutionPolicy::Contain);
    GLFWframebuffersizefun framebufferSize = glfwSetFramebufferSizeCallback(view->window(), nullptr);
    glfwSetFramebufferSizeCallback(view->window(), framebufferSize);
    ASSERT_NE(framebufferSize, nullptr);

    // The frame is still 900 by 480, so a framebuffer of 1800 by 960 has two pixels for each frame
    // unit.
    framebufferSize(view->window(), 1800, 960);
    EXPECT_EQ(view->pixelRatio(), 2);
    // Design points are scaled twice: by 2 from design to frame and by 2 from frame to
    // framebuffer, so 450 points become 1800 pixels and 240 become 960.
    view->setViewportInPoints(0, 0, 450, 240);
    EXPECT_EQ(Camera::defaultViewport().width, 1800u) << "viewports are in framebuffer pixels";
    EXPECT_EQ(Camera::defaultViewport().height, 960u);

    framebufferSize(view->window(), 900, 480);
    EXPECT_EQ(view->pixelRatio(), 1) << "a framebuffer of half the doubled frame is a normal monitor again";
    framebufferSize(view->window(), 0, 0);
    EXPECT_EQ(view->pixelRatio(), 1) << "a minimised window changes nothing";
}

TEST_F(GLViewImplDisplayTest, AWindowThatDoesNotFollowTheContentScaleKeepsItsFrame) {
    view->setDesignResolution(450, 240, ResolutionPolicy::Cover);
    GLFWwindowcontentscalefun contentScale = glfwSetWindowContentScaleCallback(view->window(), nullptr);
    glfwSetWindowContentScaleCallback(view->window(), contentScale);
    ASSERT_NE(contentScale, nullptr);

    // The fixture's window ignores a reported scale of 2; the next test shows one opened with
    // followContentScale.
    contentScale(view->window(), 2.0f, 2.0f);
    EXPECT_EQ(view->frameSize(), Size(900, 480));
}

// X11 reads its scale once, at start; Windows reports a monitor's new one. The report is
// played here through the window's own callback.
TEST(GLViewImplContentScaleDisplayTest, AReportedScaleSizesTheFrameFromTheAskedSizeAndKeepsTheDesign) {
    // Not a fixture test, because the window needs its own options. It does the set-up steps
    // itself and closes the window at the end.
    std::vector<std::string> boxes;
    testing::collectMessageBoxes(boxes);
    testing::createDirectorWithoutGpu();
    WindowOptions options;
    options.followContentScale = true;
    GLViewImpl* view = GLViewImpl::createWithRect("Pointbridge", Rect(0, 0, 450, 240), 1.0f, false, options);
    ASSERT_NE(view, nullptr) << (boxes.empty() ? "" : boxes.front());
    Director::instance()->setView(view);
    // The starting scale belongs to the machine the test runs on, so the expected size is computed
    // from it.
    const float startScale = view->windowContentScale();
    EXPECT_EQ(view->frameSize(), Size(450 * startScale, 240 * startScale)) << "the window starts scaled";
    view->setDesignResolution(450, 240, ResolutionPolicy::Cover);
    int resizes = 0;
    Director::instance()->eventDispatcher()->addCustomListener("glview_window_resized",
                                                               [&resizes](EventCustom*) { ++resizes; });
    GLFWwindowcontentscalefun contentScale = glfwSetWindowContentScaleCallback(view->window(), nullptr);
    glfwSetWindowContentScaleCallback(view->window(), contentScale);
    ASSERT_NE(contentScale, nullptr);

    struct Case {
        const char* name;
        float scale;
        Size frame;
    };
    // The sizes come from the asked 450 by 240, not from the frame before: after the step to 900
    // wide, a scale of 1.5 gives 675 and not 1350.
    for (const Case& c : {Case{"twice", 2.0f, Size(900, 480)}, Case{"one and a half", 1.5f, Size(675, 360)},
                          Case{"back to one", 1.0f, Size(450, 240)}}) {
        SCOPED_TRACE(c.name);
        const int resizesBefore = resizes;
        contentScale(view->window(), c.scale, c.scale);
        EXPECT_EQ(view->frameSize(), c.frame);
        EXPECT_EQ(view->designResolution(), Size(450, 240));
        EXPECT_FLOAT_EQ(view->scaleX(), c.scale) << "the design covers the new frame";
        EXPECT_EQ(resizes, resizesBefore + 1) << "listeners hear of the new frame as of a resize";
    }
    // Ignored, so the frame keeps the size it got from the last case.
    contentScale(view->window(), 0.0f, 0.0f);
    EXPECT_EQ(view->frameSize(), Size(450, 240)) << "a scale of zero is no scale";

    testing::closeWindowWithoutGpu();
}

TEST_F(GLViewImplDisplayTest, KeyRepeatReachesTextInputButIsNoKeyboardEvent) {
    std::vector<std::string> keys;
    recordKeys(keys);
    RecordingTextField field;
    TextInputDispatcher::instance().addDelegate(&field);
    TextInputDispatcher::instance().setCurrentDelegate(&field);

    GLFWwindow* window = view->window();
    // Two presses without a release between them make the second a repeat. The field deletes
    // twice, but the listener hears one press.
    testing::sendKey(window, testing::TestKey::Backspace, true);
    testing::sendKey(window, testing::TestKey::Backspace, true);
    testing::sendKey(window, testing::TestKey::Backspace, false);
    testing::sendKey(window, testing::TestKey::A, true);
    testing::sendKey(window, testing::TestKey::A, false);
    // Both lists must be full: four key entries from two keys pressed and released, and three text
    // entries from two deletions and one letter.
    const bool arrived = pollUntil([&] { return keys.size() >= 4 && field.heard.size() >= 3; });
    // Done before the assertion, which can leave the test: the dispatcher outlives this function,
    // and the field is a local it must not go on pointing to.
    TextInputDispatcher::instance().removeDelegate(&field);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(keys, (std::vector<std::string>{"pressed 7", "released 7", "pressed 124", "released 124"}));
    EXPECT_EQ(field.heard, (std::vector<std::string>{"delete backward", "delete backward", "insert a"}));
}

TEST_F(GLViewImplDisplayTest, ShutDownAsksTheWindowToCloseAndForgetsIt) {
    // An extra reference, so that the view can still be asked about its state after the director
    // has let go of it.
    view->retain();
    GLViewImpl* kept = view;
    Director::instance()->requestShutdown();
    // The request is carried out in the course of a frame, so one has to run before the results
    // can be seen.
    Director::instance()->runFrame();
    EXPECT_FALSE(kept->isContextReady());
    EXPECT_TRUE(kept->shouldClose());
    EXPECT_EQ(kept->referenceCount(), 2u)
        << "the director gave up its reference; the pool and this test remain";
    // Gives back the reference taken at the start; the pool's own remains.
    kept->release();
}

}  // namespace
}  // namespace engine
