/*
 * Checks how the action manager steps, pauses and removes actions, and how it holds and releases
 * their target nodes. Most tests add hook actions that append their name to a shared trace, drive
 * the manager by hand one frame at a time, and compare the trace with the expected step order. A
 * hook can also run code in the middle of a step, which is how changes to the manager during its
 * own update are provoked. The last but one test goes through the director's scheduler instead, to
 * check where action stepping falls among the scheduled updates.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/2d/ActionManager.h"
#include "engine/2d/Node.h"
#include "engine/2d/ScaleTo.h"
#include "engine/2d/tests/SceneGraphFixture.h"
#include "engine/base/Scheduler.h"

namespace engine {
namespace {

// An interval action that runs a hook on each step, so a test can change the manager from
// inside a step.
class HookAction : public ActionInterval {
public:
    // The action is handed back autoreleased, so the caller owns no reference; once the pool
    // drains, it lives on only if something such as the manager retained it. Its 10 second length
    // far exceeds the few frames a test runs, so it never ends by itself and a missing trace entry
    // comes from a removal or a pause.
    static HookAction* create(std::function<void(HookAction&)> hook, std::vector<std::string>* trace,
                              std::string name) {
        auto* action = new HookAction();
        action->initWithDuration(10.0f);
        action->_hook = std::move(hook);
        action->_trace = trace;
        action->_name = std::move(name);
        action->autorelease();
        return action;
    }

    // The name is recorded first, so a step shows in the trace whatever the hook does. The hook
    // comes last because it may remove this action or its target; nothing here touches the action
    // after it returns.
    void step(float dt) override {
        _trace->push_back(_name);
        ActionInterval::step(dt);
        if (_hook) {
            _hook(*this);
        }
    }
    // The clone gets its own copy of the hook but writes to the same trace.
    HookAction* clone() const override { return create(_hook, _trace, _name); }

private:
    std::function<void(HookAction&)> _hook;
    std::vector<std::string>* _trace = nullptr;
    std::string _name;
};

// GoogleTest builds a new fixture for each test, so the trace starts empty every time. Hook
// actions keep a pointer to it and must not be stepped after the fixture is gone.
class ActionManagerTest : public testing::SceneGraphTest {
protected:
    void SetUp() override {
        testing::SceneGraphTest::SetUp();
        manager = Director::instance()->actionManager();
    }

    HookAction* hook(const std::string& name, std::function<void(HookAction&)> body = {}) {
        return HookAction::create(std::move(body), &trace, name);
    }

    ActionManager* manager = nullptr;
    std::vector<std::string> trace;
};

constexpr float kFrame = 1.0f / 60.0f;

TEST_F(ActionManagerTest, ScaleToRunsFromTheStartScaleToTheEndScaleAndIsRemoved) {
    Node* node = Node::create();
    node->onEnter();
    node->runAction(ScaleTo::create(0.1f, 1.2f));
    manager->update(kFrame);
    EXPECT_EQ(node->scaleX(), 1.0f) << "the first step drops its delta";
    int frames = 1;
    // The cap of 100 frames ends the loop if the action never finishes; the frame count below then
    // fails instead of the test hanging.
    while (node->numberOfRunningActions() > 0 && frames < 100) {
        manager->update(kFrame);
        ++frames;
    }
    // The comparison is exact, so the last step has to land on the end scale itself, without
    // interpolation error.
    EXPECT_EQ(node->scaleX(), 1.2f);
    EXPECT_EQ(node->scaleY(), 1.2f);
    EXPECT_EQ(node->scaleZ(), 1.2f);
    // One frame with no progress plus six of 1/60 s, which make up 0.1 s, gives 7.
    EXPECT_EQ(frames, 7) << "0.1 s at 60 frames per second, after the dropped first delta";
    node->onExit();
}

TEST_F(ActionManagerTest, ActionsWithoutDurationFinishAtOnceOnTheirEndValue) {
    // A single update must suffice for zero and negative durations, even though the first step
    // drops its delta.
    for (const float duration : {0.0f, -1.0f}) {
        SCOPED_TRACE(duration);
        Node* node = Node::create();
        node->onEnter();
        node->runAction(ScaleTo::create(duration, 3.0f));
        manager->update(kFrame);
        EXPECT_EQ(node->scale(), 3.0f);
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
        node->onExit();
    }
}

TEST_F(ActionManagerTest, RemovalByTagTakesTheFirstOrAll) {
    Node* node = Node::create();
    for (const char* name : {"a", "b", "c"}) {
        Action* action = hook(name);
        action->setTag(5);
        manager->addAction(action, node, false);
    }
    // All three share tag 5, and only "a", added first, goes; the trace then shows "b" and "c"
    // still in the order they were added.
    manager->removeActionByTag(5, node);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(node), 2u);
    manager->update(kFrame);
    EXPECT_EQ(trace, (std::vector<std::string>{"b", "c"}));
    manager->removeAllActionsByTag(5, node);
    EXPECT_EQ(manager->numberOfRunningActions(), 0u);
    EXPECT_EQ(node->referenceCount(), 1u) << "the element let go of the node";
    // Nothing is asserted after this call: a null target just has to be tolerated.
    manager->removeActionByTag(5, nullptr);
}

TEST_F(ActionManagerTest, PausingFollowsTheElement) {
    Node* node = Node::create();
    manager->pauseTarget(node);
    manager->addAction(hook("a"), node, true);
    manager->addAction(hook("b"), node, false);
    manager->update(kFrame);
    EXPECT_TRUE(trace.empty()) << "the element was created paused and stays paused";
    // The list holds only targets this call paused itself. The node was paused already, so it is
    // left out, and resuming from the list would not wake it.
    RefVector<Node> paused = manager->pauseAllRunningActions();
    EXPECT_TRUE(paused.empty());
    manager->resumeTarget(node);
    manager->update(kFrame);
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b"}));
    manager->removeAllActions();
}

TEST_F(ActionManagerTest, StepsMayChangeTheManagerUnderTheirFeet) {
    Node* other = Node::create();
    // The pool is drained in every round below, so this node needs a reference of its own to
    // outlast the first one.
    other->retain();
    // The body runs once, inside the first step of "first"; the two lists are the whole trace of
    // that frame and of the next.
    struct Case {
        const char* name;
        std::function<void(ActionManager&, Node*, HookAction&)> body;
        std::vector<std::string> firstFrame;
        std::vector<std::string> secondFrame;
    };
    const Case cases[] = {
        {"removes itself",
         [](ActionManager& m, Node*, HookAction& self) { m.removeAction(&self); },
         {"first", "second", "other"},
         {"second", "other"}},
        {"removes every action of its target",
         [](ActionManager& m, Node* target, HookAction&) { m.removeAllActionsFromTarget(target); },
         {"first", "other"},
         {"other"}},
        {"removes the action after it",
         [](ActionManager& m, Node* target, HookAction&) { m.removeAction(m.actionByTag(2, target)); },
         {"first", "other"},
         {"first", "other"}},
        {"removes the other target's actions",
         [other](ActionManager& m, Node*, HookAction&) { m.removeAllActionsFromTarget(other); },
         {"first", "second"},
         {"first", "second"}},
        {"drops its own target",
         [](ActionManager&, Node* target, HookAction&) { target->release(); },
         {"first", "second", "other"},
         {"other"}},
        {"stops everything",
         [](ActionManager& m, Node*, HookAction&) { m.removeAllActions(); },
         {"first"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* target = Node::create();
        target->retain();
        bool fired = false;
        HookAction* first = hook("first", [this, target, &c, &fired](HookAction& self) {
            // The exchange yields false only the first time, so a "first" that survives into the
            // second frame is traced but does not repeat its change.
            if (!std::exchange(fired, true)) {
                c.body(*manager, target, self);
            }
        });
        HookAction* second = hook("second");
        second->setTag(2);
        manager->addAction(first, target, false);
        manager->addAction(second, target, false);
        manager->addAction(hook("other"), other, false);
        // The pool's reference goes first, so that the test's own is the last besides the
        // manager's.
        AutoreleasePoolStack::instance().currentPool()->drain();
        // In the other cases the test's reference goes to the pool. Here the hook releases it in
        // mid-step, leaving the manager's as the last: "second" still runs in that frame, and the
        // target's actions are gone by the next.
        if (std::string(c.name) != "drops its own target") {
            target->autorelease();
        }
        trace.clear();
        manager->update(kFrame);
        EXPECT_EQ(trace, c.firstFrame);
        trace.clear();
        manager->update(kFrame);
        EXPECT_EQ(trace, c.secondFrame);
        // The hook refers to locals of this round, so its action must leave the manager before
        // they go out of scope.
        manager->removeAllActions();
    }
    other->release();
}

TEST_F(ActionManagerTest, ANodeHeldOnlyByTheManagerIsReleasedAfterItsStep) {
    bool destroyed = false;
    struct Watched : Node {
        explicit Watched(bool& flag) : _flag(flag) {}
        Watched(const Watched&) = delete;
        ~Watched() override { _flag = true; }
        bool& _flag;
    };
    // Created with new and not autoreleased, so the release below leaves the manager as the only
    // holder. The flag lives outside the node and can be read after its destruction.
    Node* node = new Watched(destroyed);
    manager->addAction(hook("a"), node, false);
    node->release();
    ASSERT_FALSE(destroyed);
    manager->update(kFrame);
    EXPECT_EQ(trace, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(manager->numberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, TheDirectorStepsActionsBeforeEveryOtherUpdate) {
    Node* node = Node::create();
    node->onEnter();
    node->runAction(hook("action"));
    Scheduler* scheduler = Director::instance()->scheduler();
    int anchor = 0;
    // The priority is one above the smallest int, and the action must still be stepped first. The
    // address of the local serves as the key for unscheduling, which has to happen before the
    // local and the trace disappear.
    scheduler->scheduleEveryFrame([this](float) { trace.push_back("update"); }, &anchor,
                                  std::numeric_limits<int>::min() + 1, false);
    scheduler->update(kFrame);
    EXPECT_EQ(trace, (std::vector<std::string>{"action", "update"}));
    scheduler->unscheduleEveryFrame(&anchor);
    node->onExit();
}

TEST_F(ActionManagerTest, DescriptionsAndNodeShortcuts) {
    ScaleTo* action = ScaleTo::create(1.0f, 2.0f);
    action->setTag(5);
    EXPECT_EQ(action->description(), "<Action | Tag = 5>");
    EXPECT_EQ(action->reverse(), nullptr);
    Node* node = Node::create();
    node->runAction(action);
    EXPECT_EQ(node->actionByTag(5), action);
    node->stopActionByTag(5);
    EXPECT_EQ(node->actionByTag(5), nullptr);
    ScaleTo* copy = static_cast<ScaleTo*>(action->clone());
    EXPECT_EQ(copy->duration(), 1.0f);
    EXPECT_EQ(copy->endScaleX(), 2.0f);
    // The copy is left running on purpose, so that the cleanup has an action to remove.
    node->runAction(copy);
    node->cleanup();
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace engine
