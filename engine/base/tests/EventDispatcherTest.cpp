/*
 * Drives a real event dispatcher against a small scene of plain nodes and checks which listeners
 * hear an event, in what order and when. The handlers built by the fixture append text to one
 * shared list, so a test sends events and then compares the whole list, which catches extra
 * callbacks as well as missing or misordered ones. Scene-graph listeners depend on two separate
 * conditions: their node has entered, and for touches the dispatcher's scene source returns a
 * scene. Setup leaves both unmet and start() meets both, while some tests meet them one at a time.
 * Tests on lifetime drain the autorelease pool first so that reference counts become exact.
 */
#include "engine/base/EventDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventKeyboard.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/EventListenerKeyboard.h"
#include "engine/base/EventListenerMouse.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/EventMouse.h"
#include "engine/base/EventTouch.h"
#include "engine/base/Touch.h"
#include "engine/platform/Log.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/NullGraphics.h"

namespace engine {
namespace {

// A dispatcher with a scene of plain nodes; the scene runs once start() is called.
class EventDispatcherTest : public ::testing::Test {
protected:
    // The dispatcher is created with new and so starts with one reference owned by the fixture,
    // while the scene needs an explicit retain to outlive a drain of the autorelease pool. The
    // scene source reads the field at each call, so a test can switch the running scene after
    // setup. Clearing the log last lets tests compare the captured lines in full without lines
    // from setup.
    void SetUp() override {
        testing::createDirectorWithoutGpu();
        dispatcher = new EventDispatcher();
        dispatcher->setEnabled(true);
        dispatcher->setRunningSceneSource([this] { return runningScene; });
        scene = Scene::create();
        scene->retain();
        scene->setEventDispatcher(dispatcher);
        logCapture.clear();
    }

    // The order matters: the scene exits and is released, and the pool is drained, while the
    // dispatcher still exists, because a dying node takes its listeners out of it. The Director
    // goes after both. Touches are released last, so they outlive a claim that a test left open by
    // never sending an end.
    void TearDown() override {
        if (scene->isRunning()) {
            scene->onExit();
        }
        runningScene = nullptr;
        scene->release();
        AutoreleasePoolStack::instance().currentPool()->drain();
        dispatcher->release();
        Director::destroyInstance();
        for (Touch* t : touches) {
            t->release();
        }
    }

    // The dispatcher is set before the node joins its parent, because under a running parent the
    // node enters during addChild. The returned pointer is not retained: the parent keeps the node
    // alive, and after removeFromParent it may dangle once the pool is drained.
    Node* addNode(Node* parent, int z = 0, float globalZ = 0.0f) {
        Node* node = Node::create();
        node->setEventDispatcher(dispatcher);
        node->setGlobalZOrder(globalZ);
        parent->addChild(node, z);
        return node;
    }

    // Meets both conditions for scene-graph touches, setting the scene source first so that it
    // already answers while the nodes enter.
    void start() {
        runningScene = scene;
        scene->onEnter();
    }

    // The reference from new belongs to the touches list and is dropped in TearDown, so callers
    // can pass the result straight into an event.
    Touch* makeTouch(int id) {
        auto* t = new Touch();
        t->update(id, 10.0f * static_cast<float>(id), 5.0f, 0.0f, 0.0f);
        touches.push_back(t);
        return t;
    }

    // The event lives on the stack, which is enough because dispatch runs the handlers before it
    // returns. A handler must not keep the event pointer.
    void sendTouches(EventTouch::EventCode code, const std::vector<Touch*>& list) {
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(list);
        dispatcher->dispatchEvent(&event);
    }

    // Records every callback as "<name> <phase> <touch id>"; claims when `claim` says so.
    EventListenerTouchOneByOne* touchListener(const std::string& name, bool claim, bool swallow) {
        // The handlers copy the name and the claim flag, since they run long after this call has
        // returned. What the began handler returns decides whether the later phases of that touch
        // reach this listener.
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, name, claim](Touch* t, Event*) {
            heard.push_back(name + " began " + std::to_string(t->id()));
            return claim;
        };
        listener->onTouchMoved = [this, name](Touch* t, Event*) {
            heard.push_back(name + " moved " + std::to_string(t->id()));
        };
        listener->onTouchEnded = [this, name](Touch* t, Event*) {
            heard.push_back(name + " ended " + std::to_string(t->id()));
        };
        // None of the tests sends a cancel, so an entry from here would make a comparison fail.
        listener->onTouchCancelled = [this, name](Touch* t, Event*) {
            heard.push_back(name + " cancelled " + std::to_string(t->id()));
        };
        return listener;
    }

    // Records each began as "all" followed by the ids of the touches it got.
    EventListenerTouchAllAtOnce* allAtOnceListener() {
        // Only the began handler is set. A test that also wants ends copies this handler, and then
        // both phases are recorded with the same "all" text.
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& list, Event*) {
            std::string text = "all";
            for (Touch* t : list) {
                text += " " + std::to_string(t->id());
            }
            heard.push_back(text);
        };
        return listener;
    }

    EventListenerCustom* pingListener(const std::string& name) {
        return EventListenerCustom::create("ping", [this, name](EventCustom*) { heard.push_back(name); });
    }

    // Holds the fixture's own reference, released in TearDown.
    EventDispatcher* dispatcher = nullptr;
    Scene* scene = nullptr;
    // What the dispatcher is told is running; null until start() or a test sets it, independently
    // of whether the scene has entered.
    Scene* runningScene = nullptr;
    // Owns one reference to each touch made by makeTouch().
    std::vector<Touch*> touches;
    testing::LogCapture logCapture;
    // Filled in callback order by the handlers. Tests with several rounds clear it between them.
    std::vector<std::string> heard;
};

using Heard = std::vector<std::string>;

// Listeners are registered out of order so that the result can't come from registration order
// alone. Fixed priorities run in ascending order with the node's listener taking the place of 0,
// giving -5, -1, node, 1, 1, 2. The two listeners at priority 1 keep the order in which they were
// added.
TEST_F(EventDispatcherTest, NegativeFixedThenSceneGraphThenPositiveFixed) {
    Node* node = addNode(scene);
    start();
    dispatcher->addListenerWithPriority(pingListener("fixed 2"), 2);
    dispatcher->addListenerWithPriority(pingListener("fixed -1"), -1);
    dispatcher->addListenerForNode(pingListener("node"), node);
    dispatcher->addListenerWithPriority(pingListener("fixed 1"), 1);
    dispatcher->addListenerWithPriority(pingListener("fixed -5"), -5);
    dispatcher->addListenerWithPriority(pingListener("fixed 1 later"), 1);

    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(heard, (Heard{"fixed -5", "fixed -1", "node", "fixed 1", "fixed 1 later", "fixed 2"}));
}

// Both cases use the same registered listeners and change only the global z, so the second case
// also needs the dispatcher to notice the change and sort again. There back has global z 5 against
// 0 and comes first, although its local z of 0 puts it behind front.
TEST_F(EventDispatcherTest, SceneGraphOrderFollowsGlobalZThenDrawingOrderFrontFirst) {
    struct Case {
        const char* name;
        float backGlobalZ;
        float frontGlobalZ;
        Heard expected;
    };
    const Case cases[] = {
        {"equal global z: the later in the walk hears first", 0.0f, 0.0f, {"front", "back"}},
        {"higher global z hears first although it is walked first", 5.0f, 0.0f, {"back", "front"}},
    };
    Node* back = addNode(scene, 0);
    Node* front = addNode(scene, 1);
    dispatcher->addListenerForNode(pingListener("back"), back);
    dispatcher->addListenerForNode(pingListener("front"), front);
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        back->setGlobalZOrder(c.backGlobalZ);
        front->setGlobalZOrder(c.frontGlobalZ);
        heard.clear();
        dispatcher->dispatchCustomEvent("ping");
        EXPECT_EQ(heard, c.expected);
    }
}

// The walk visits children with negative z, then the parent, then the other children, and
// listeners hear in the reverse of it. With z of -1 and 1 the walk is below, parent, above.
TEST_F(EventDispatcherTest, ParentIsRankedBetweenItsNegativeAndOtherChildren) {
    Node* parent = addNode(scene);
    Node* below = addNode(parent, -1);
    Node* above = addNode(parent, 1);
    dispatcher->addListenerForNode(pingListener("below"), below);
    dispatcher->addListenerForNode(pingListener("parent"), parent);
    dispatcher->addListenerForNode(pingListener("above"), above);
    start();
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(heard, (Heard{"above", "parent", "below"}));

    heard.clear();
    // With z 2 the node moves behind the parent and above in the walk, which becomes parent,
    // above, below, and so it hears first.
    below->setLocalZOrder(2);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(heard, (Heard{"below", "above", "parent"})) << "a z-order change re-sorts at the next dispatch";
}

// The refuser is in front and is asked first, but returning false costs it the move and the end.
// The second move comes after the end and must add nothing, which shows that the end removes the
// claim.
TEST_F(EventDispatcherTest, MovesAndEndsGoOnlyToTheListenerThatClaimedAtBegan) {
    Node* back = addNode(scene, 0);
    Node* front = addNode(scene, 1);
    dispatcher->addListenerForNode(touchListener("refuser", false, false), front);
    dispatcher->addListenerForNode(touchListener("claimer", true, false), back);
    start();
    Touch* t = makeTouch(0);
    sendTouches(EventTouch::EventCode::Began, {t});
    sendTouches(EventTouch::EventCode::Moved, {t});
    sendTouches(EventTouch::EventCode::Ended, {t});
    sendTouches(EventTouch::EventCode::Moved, {t});
    EXPECT_EQ(heard, (Heard{"refuser began 0", "claimer began 0", "claimer moved 0", "claimer ended 0"}))
        << "after its end the touch is no longer claimed";
}

// Touches are handled one at a time: every one-by-one listener is offered touch 0 before touch 1,
// and the all-at-once listener then gets what is left in a single call. A swallowed touch stays
// hidden at its end too, so in the first case neither "back" nor "all" appears in either phase.
TEST_F(EventDispatcherTest, SwallowingHidesTheTouchFromListenersBehindAndFromAllAtOnce) {
    struct Case {
        const char* name;
        bool swallow;
        Heard expected;
    };
    const Case cases[] = {
        {"swallowing", true, {"front began 0", "front began 1", "front ended 0", "front ended 1"}},
        {"not swallowing",
         false,
         {"front began 0", "back began 0", "front began 1", "back began 1", "all 0 1", "front ended 0",
          "back ended 0", "front ended 1", "back ended 1", "all 0 1"}},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one running scene, so listeners from the previous round must go before
        // new ones are added.
        dispatcher->removeAllListeners();
        heard.clear();
        // The scene is already running, so these nodes enter as they are added and their listeners
        // are active without another start().
        Node* back = addNode(scene, 0);
        Node* front = addNode(scene, 1);
        dispatcher->addListenerForNode(touchListener("back", true, false), back);
        dispatcher->addListenerForNode(touchListener("front", true, c.swallow), front);
        auto* all = allAtOnceListener();
        all->onTouchesEnded = all->onTouchesBegan;
        dispatcher->addListenerWithPriority(all, 1);
        Touch* zero = makeTouch(0);
        Touch* one = makeTouch(1);
        sendTouches(EventTouch::EventCode::Began, {zero, one});
        sendTouches(EventTouch::EventCode::Ended, {zero, one});
        EXPECT_EQ(heard, c.expected);
        back->removeFromParent();
        front->removeFromParent();
    }
}

// Swallowing takes effect only together with a claim. The front listener has swallowing on but
// claims just touch 1, so touches 0 and 2 pass through and arrive together, in their original
// order.
TEST_F(EventDispatcherTest, AllAtOnceHearsOnlyTheTouchesNobodySwallowed) {
    Node* front = addNode(scene, 1);
    auto* picky = EventListenerTouchOneByOne::create();
    picky->setSwallowTouches(true);
    picky->onTouchBegan = [this](Touch* t, Event*) {
        heard.push_back("picky began " + std::to_string(t->id()));
        return t->id() == 1;
    };
    dispatcher->addListenerForNode(picky, front);
    auto* all = allAtOnceListener();
    dispatcher->addListenerWithPriority(all, 1);
    start();
    // Elements of a braced list are evaluated from left to right, so the touches are made and
    // listed as 0, 1, 2.
    sendTouches(EventTouch::EventCode::Began, {makeTouch(0), makeTouch(1), makeTouch(2)});
    EXPECT_EQ(heard, (Heard{"picky began 0", "picky began 1", "picky began 2", "all 0 2"}));
}

// The stopping listener has priority 1 and the other 2, so the second would be next in line if the
// event went on.
TEST_F(EventDispatcherTest, StoppedEventReachesNoLaterListener) {
    dispatcher->addListenerWithPriority(EventListenerCustom::create("ping",
                                                                    [this](EventCustom* e) {
                                                                        heard.push_back("first");
                                                                        e->stopPropagation();
                                                                    }),
                                        1);
    dispatcher->addListenerWithPriority(pingListener("second"), 2);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(heard, (Heard{"first"}));
}

// The new listener has priority 5, behind the adder at 1, so the running dispatch would still
// reach it if the addition took effect at once.
TEST_F(EventDispatcherTest, ListenerAddedDuringDispatchHearsOnlyTheNextEvent) {
    auto* late = pingListener("late");
    dispatcher->addListenerWithPriority(
        EventListenerCustom::create("ping",
                                    [this, late](EventCustom*) {
                                        heard.push_back("adder");
                                        // The adder runs again on the second event; without this
                                        // check it would try to register the same listener twice,
                                        // which is refused and logged.
                                        if (!late->isRegistered()) {
                                            dispatcher->addListenerWithPriority(late, 5);
                                        }
                                    }),
        1);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(heard, (Heard{"adder"}));
    heard.clear();
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(heard, (Heard{"adder", "late"}));
}

// The victim comes after the remover in the same dispatch, so its silence shows that removal is
// seen at once, although its reference is dropped only later.
TEST_F(EventDispatcherTest, ListenerRemovedDuringDispatchIsSilentAtOnceAndReleasedAfter) {
    auto* victim = pingListener("victim");
    // Keeps the listener alive to the end of the test, so that its count can still be read after
    // the dispatcher lets go.
    victim->retain();
    dispatcher->addListenerWithPriority(
        EventListenerCustom::create("ping",
                                    [this, victim](EventCustom*) {
                                        heard.push_back("remover");
                                        dispatcher->removeListener(victim);
                                        heard.push_back("count " + std::to_string(victim->referenceCount()));
                                    }),
        1);
    dispatcher->addListenerWithPriority(victim, 2);
    // Creation, the retain above and registration make three references. The drain drops the one
    // from creation, leaving the test's and the dispatcher's.
    AutoreleasePoolStack::instance().currentPool()->drain();
    ASSERT_EQ(victim->referenceCount(), 2u);

    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(heard, (Heard{"remover", "count 2"})) << "held until the dispatch ends";
    EXPECT_FALSE(victim->isRegistered());
    EXPECT_EQ(victim->referenceCount(), 1u) << "released once the dispatch finished";
    victim->release();
}

// The addition is made between two inner dispatches of "ping" while "outer" is still running. The
// second inner dispatch must not hear the new listener, although it starts after the addition and
// is for the same event name. After the outermost dispatch ends, the listener takes its place at
// priority 3, behind the one at 1.
TEST_F(EventDispatcherTest, NestedDispatchDefersChangesToTheOutermostDispatch) {
    auto* added = pingListener("added");
    dispatcher->addListenerWithPriority(
        EventListenerCustom::create("outer",
                                    [this, added](EventCustom*) {
                                        heard.push_back("outer");
                                        dispatcher->dispatchCustomEvent("ping");
                                        dispatcher->addListenerWithPriority(added, 3);
                                        dispatcher->dispatchCustomEvent("ping");
                                    }),
        1);
    dispatcher->addListenerWithPriority(pingListener("ping"), 1);
    dispatcher->dispatchCustomEvent("outer");
    EXPECT_EQ(heard, (Heard{"outer", "ping", "ping"})) << "the addition waits for the outer dispatch";
    heard.clear();
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(heard, (Heard{"ping", "added"}));
}

// The front listener claims the touch but takes its node out of the scene in the same callback, so
// it must not hear the end. It does not swallow, so the back listener is still offered the touch,
// claims it and hears its end, which shows that the removal does not disturb the rest of the
// dispatch.
TEST_F(EventDispatcherTest, ListenerRemovingItselfAndItsNodeDuringTouchDispatch) {
    Node* back = addNode(scene, 0);
    Node* front = addNode(scene, 1);
    auto* frontListener = touchListener("front", true, false);
    frontListener->onTouchBegan = [this, front](Touch*, Event*) {
        heard.push_back("front began");
        front->removeFromParent();
        return true;
    };
    dispatcher->addListenerForNode(frontListener, front);
    dispatcher->addListenerForNode(touchListener("back", true, false), back);
    start();
    Touch* t = makeTouch(0);
    sendTouches(EventTouch::EventCode::Began, {t});
    sendTouches(EventTouch::EventCode::Ended, {t});
    EXPECT_EQ(heard, (Heard{"front began", "back began 0", "back ended 0"}));
}

TEST_F(EventDispatcherTest, ListenersOfANodeThatIsNotRunningWaitForItToEnter) {
    Node* node = addNode(scene);
    dispatcher->addListenerForNode(touchListener("node", true, false), node);
    Touch* t = makeTouch(0);
    // Sets the scene source by hand without entering the scene, so the node not running is all
    // that keeps the listener silent.
    runningScene = scene;
    sendTouches(EventTouch::EventCode::Began, {t});
    EXPECT_TRUE(heard.empty()) << "paused while the node is not running";
    // Entering the scene makes its nodes run, which resumes their listeners without registering
    // them again.
    scene->onEnter();
    sendTouches(EventTouch::EventCode::Began, {t});
    EXPECT_EQ(heard, (Heard{"node began 0"}));
}

// With equal z the walk is parent, child, sibling, so listeners hear in the order sibling, child,
// parent. Each step drops or restores entries of that list while the rest keep their places.
TEST_F(EventDispatcherTest, RecursivePauseAndResumeReachTheWholeSubtreeAndNoMore) {
    Node* parent = addNode(scene);
    Node* child = addNode(parent);
    Node* sibling = addNode(scene);
    dispatcher->addListenerForNode(pingListener("parent"), parent);
    dispatcher->addListenerForNode(pingListener("child"), child);
    dispatcher->addListenerForNode(pingListener("sibling"), sibling);
    start();

    dispatcher->pauseListenersForNode(parent, true);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(heard, (Heard{"sibling"}));

    heard.clear();
    dispatcher->resumeListenersForNode(parent, false);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(heard, (Heard{"sibling", "parent"})) << "without recursion the child stays paused";

    heard.clear();
    dispatcher->resumeListenersForNode(parent, true);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(heard, (Heard{"sibling", "child", "parent"}));
}

TEST_F(EventDispatcherTest, WithoutARunningSceneSceneGraphListenersHearNoTouches) {
    Node* node = addNode(scene);
    // The reverse of waiting for a node to enter: the node runs and its listener is active, but
    // the dispatcher has no running scene yet.
    scene->onEnter();
    dispatcher->addListenerForNode(touchListener("node", true, false), node);
    Touch* t = makeTouch(0);
    sendTouches(EventTouch::EventCode::Began, {t});
    EXPECT_TRUE(heard.empty());
    runningScene = scene;
    sendTouches(EventTouch::EventCode::Began, {t});
    EXPECT_EQ(heard, (Heard{"node began 0"}));
}

// The handler reads the camera during the callback, because it is set only for the time of the
// offer; after the dispatch it must be null again. The lambda refers to a local variable, which
// holds because no touch is sent after the test body ends.
TEST_F(EventDispatcherTest, TouchesAreOfferedWithTheVisitingCameraSet) {
    Node* node = addNode(scene);
    auto* listener = touchListener("node", true, false);
    const Camera* seen = nullptr;
    listener->onTouchBegan = [&seen](Touch*, Event*) {
        seen = Camera::visitingCamera();
        return true;
    };
    dispatcher->addListenerForNode(listener, node);
    start();
    sendTouches(EventTouch::EventCode::Began, {makeTouch(0)});
    EXPECT_EQ(seen, scene->defaultCamera());
    EXPECT_EQ(Camera::visitingCamera(), nullptr);
}

TEST_F(EventDispatcherTest, NodeOutsideTheCameraMaskHearsNoMouse) {
    Node* shown = addNode(scene);
    Node* masked = addNode(scene, 1);
    // The masked node has the higher z and would be heard first, so its absence comes from the
    // mask and not from its place in the order.
    masked->setCameraMask(2);
    for (auto [node, name] : {std::pair{shown, "shown"}, std::pair{masked, "masked"}}) {
        auto* listener = EventListenerMouse::create();
        // The name is copied into a string owned by the handler, so the handler does not depend on
        // the loop variables.
        listener->onMouseDown = [this, name = std::string(name)](EventMouse*) { heard.push_back(name); };
        dispatcher->addListenerForNode(listener, node);
    }
    start();
    EventMouse down(EventMouse::MouseEventType::Down);
    dispatcher->dispatchEvent(&down);
    EXPECT_EQ(heard, (Heard{"shown"}));
}

// The expected 6 is the numeric value of KeyCode::Escape, so renumbering that enum breaks this
// test even when dispatch still works.
TEST_F(EventDispatcherTest, KeyboardListenersHearPressAndRelease) {
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode code, Event*) {
        heard.push_back("down " + std::to_string(static_cast<int>(code)));
    };
    keys->onKeyReleased = [this](KeyCode code, Event*) {
        heard.push_back("up " + std::to_string(static_cast<int>(code)));
    };
    dispatcher->addListenerWithPriority(keys, 1);
    EventKeyboard press(KeyCode::Escape, true);
    EventKeyboard release(KeyCode::Escape, false);
    dispatcher->dispatchEvent(&press);
    dispatcher->dispatchEvent(&release);
    EXPECT_EQ(heard, (Heard{"down 6", "up 6"}));
}

// Four events are registered in the same way, and "director_after_draw" is the one that must fall
// silent. Without it the test would also pass if removeAllListeners() did nothing.
TEST_F(EventDispatcherTest, RemoveAllListenersKeepsTheInternalEvents) {
    for (const char* name : {"event_come_to_foreground", "event_come_to_background",
                             "event_renderer_recreated", "director_after_draw"}) {
        dispatcher->addCustomListener(
            name, [this, name = std::string(name)](EventCustom*) { heard.push_back(name); });
    }
    dispatcher->removeAllListeners();
    for (const char* name : {"event_come_to_foreground", "event_come_to_background",
                             "event_renderer_recreated", "director_after_draw"}) {
        dispatcher->dispatchCustomEvent(name);
    }
    EXPECT_EQ(heard,
              (Heard{"event_come_to_foreground", "event_come_to_background", "event_renderer_recreated"}));
}

TEST_F(EventDispatcherTest, RefusedListenersAreNotAddedAndSayWhy) {
    struct Case {
        const char* name;
        bool added;
        const char* logLine;
    };
    auto* noNode = touchListener("orphan", true, false);
    auto* zero = pingListener("zero");
    // Has no began handler, which makes it unavailable to the dispatcher.
    auto* unavailable = EventListenerTouchOneByOne::create();
    // The add calls run while this array is being built, in the order of its entries, so the log
    // lines come in the same order. The second field therefore holds what the dispatcher really
    // returned, not an expectation.
    const Case cases[] = {
        {"scene-graph listener without a node", dispatcher->addListenerForNode(noNode, nullptr),
         "EventDispatcher::addListenerForNode: no node given for the scene-graph listener "
         "\"__engine_touch_one_by_one\"\n"},
        {"fixed priority 0", dispatcher->addListenerWithPriority(zero, 0),
         "EventDispatcher::addListenerWithPriority: priority 0 is reserved for scene-graph listeners; the "
         "listener \"ping\" is not added\n"},
        {"no began handler", dispatcher->addListenerWithPriority(unavailable, 1), nullptr},
    };
    const std::vector<std::string> capturedLog = logCapture.lines();
    // Advances only for cases that expect a line. The final comparison with the number of lines
    // then fails if the silent case, or any other, logged something extra.
    std::size_t logIndex = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.added, false);
        if (c.logLine != nullptr) {
            ASSERT_LT(logIndex, capturedLog.size());
            EXPECT_EQ(capturedLog[logIndex++], c.logLine);
        }
    }
    EXPECT_EQ(logIndex, capturedLog.size()) << "an unavailable listener is dropped silently";
    EXPECT_FALSE(noNode->isRegistered());
    EXPECT_FALSE(zero->isRegistered());
    start();
    dispatcher->dispatchCustomEvent("ping");
    sendTouches(EventTouch::EventCode::Began, {makeTouch(0)});
    EXPECT_TRUE(heard.empty());
}

// The second call differs only in its priority, so it must be refused instead of moving the
// listener or adding it again. A second registration would show up as "once" heard twice.
TEST_F(EventDispatcherTest, ListenerIsRegisteredOnlyOnce) {
    auto* listener = pingListener("once");
    EXPECT_TRUE(dispatcher->addListenerWithPriority(listener, 1));
    EXPECT_FALSE(dispatcher->addListenerWithPriority(listener, 2));
    const std::vector<std::string> capturedLog = logCapture.lines();
    ASSERT_EQ(capturedLog.size(), 1u);
    EXPECT_EQ(capturedLog[0],
              "EventDispatcher::addListenerWithPriority: the listener \"ping\" is already registered\n");
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(heard, (Heard{"once"}));
}

// The removed listener belongs to "pong" while "ping" is being dispatched. Its count goes from two
// after the drain to one after the dispatch; a cleanup limited to the dispatched id would leave it
// at two until "pong" was next sent.
TEST_F(EventDispatcherTest, ListenersOfAnotherIdRemovedDuringDispatchAreReleasedAfterIt) {
    auto* pong = EventListenerCustom::create("pong", [this](EventCustom*) { heard.push_back("pong"); });
    pong->retain();
    dispatcher->addListenerWithPriority(pong, 1);
    dispatcher->addListenerWithPriority(
        EventListenerCustom::create("ping",
                                    [this](EventCustom*) { dispatcher->removeListenersForId("pong"); }),
        1);
    AutoreleasePoolStack::instance().currentPool()->drain();
    ASSERT_EQ(pong->referenceCount(), 2u);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(pong->referenceCount(), 1u) << "not kept until some later dispatch of \"pong\"";
    dispatcher->dispatchCustomEvent("pong");
    EXPECT_TRUE(heard.empty());
    pong->release();
}

// The custom listener shares the id of one-by-one touch listeners and has the earlier priority, so
// a lookup by id alone would reach it first and treat it as the wrong type. Since start() is not
// called, this also shows that fixed-priority listeners hear touches without a running scene.
TEST_F(EventDispatcherTest, CustomListenerFiledUnderATouchIdIsNotTakenForATouchListener) {
    dispatcher->addListenerWithPriority(
        EventListenerCustom::create(EventListenerTouchOneByOne::kListenerId,
                                    [this](EventCustom*) { heard.push_back("custom"); }),
        1);
    dispatcher->addListenerWithPriority(touchListener("touch", true, false), 2);
    sendTouches(EventTouch::EventCode::Began, {makeTouch(0)});
    EXPECT_EQ(heard, (Heard{"touch began 0"}));
}

TEST_F(EventDispatcherTest, DestroyedNodeTakesItsListenersAlong) {
    Node* node = addNode(scene);
    auto* listener = pingListener("node");
    listener->retain();
    dispatcher->addListenerForNode(listener, node);
    start();
    node->removeFromParent();
    // Removal from the parent and this drain drop the node's references, so it is destroyed here.
    // The listener survives through the test's own retain, which is the single reference left.
    AutoreleasePoolStack::instance().currentPool()->drain();
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(listener->associatedNode(), nullptr);
    EXPECT_EQ(listener->referenceCount(), 1u);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_TRUE(heard.empty());
    listener->release();
}

// The payload is compared by address, so the pointer itself must reach the handler. The first
// send, made while the dispatcher is disabled, must leave the received pointer null.
TEST_F(EventDispatcherTest, DisabledDispatcherDropsEventsAndCustomEventsCarryUserData) {
    int payload = 42;
    void* received = nullptr;
    dispatcher->addCustomListener("data", [&received](EventCustom* e) { received = e->userData(); });
    dispatcher->setEnabled(false);
    dispatcher->dispatchCustomEvent("data", &payload);
    EXPECT_EQ(received, nullptr);
    dispatcher->setEnabled(true);
    dispatcher->dispatchCustomEvent("data", &payload);
    EXPECT_EQ(received, &payload);
}

}  // namespace
}  // namespace engine
