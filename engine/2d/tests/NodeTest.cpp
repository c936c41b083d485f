/*
 * Checks drawing order, lifecycle calls, child lookup, reference counts and camera lists of the
 * node tree, mostly by reading back an ordered log of calls. Tracing nodes append to one vector
 * held by the fixture, and a test compares it with the exact sequence it expects, so a missing,
 * extra or misplaced call fails alike. The fixture creates a director before the test body and
 * destroys it afterwards. Nodes from the tracing factory are autoreleased, so tests can keep raw
 * pointers to them until the pool is drained.
 */
#include "engine/2d/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Director.h"
#include "engine/testing/NullGraphics.h"

namespace engine {
namespace {

// Records every draw and lifecycle call under the node's name.
class TraceNode : public Node {
public:
    static TraceNode* create(const std::string& name, std::vector<std::string>& trace) {
        auto* node = new TraceNode(trace);
        node->setName(name);
        // Hands the creation reference to the pool, so callers own nothing and must retain a node
        // that has to outlive the drain.
        node->autorelease();
        return node;
    }

    void draw(Renderer*, const Matrix4&, std::uint32_t) override { _trace.push_back("draw " + name()); }
    void onEnter() override {
        // Logged before the base call, so a parent's entry comes ahead of whatever the base class
        // then triggers in its children.
        _trace.push_back("enter " + name());
        Node::onEnter();
    }
    void onEnterTransitionDone() override {
        _trace.push_back("done " + name());
        Node::onEnterTransitionDone();
    }
    void onExitTransitionStarting() override {
        _trace.push_back("exitStart " + name());
        Node::onExitTransitionStarting();
    }
    void onExit() override {
        _trace.push_back("exit " + name());
        Node::onExit();
    }
    void cleanup() override {
        _trace.push_back("cleanup " + name());
        Node::cleanup();
    }

private:
    explicit TraceNode(std::vector<std::string>& trace) : _trace(trace) {}
    // Held by reference, so the vector must outlive the nodes writing to it.
    std::vector<std::string>& _trace;
};

class NodeTest : public ::testing::Test {
protected:
    void SetUp() override { testing::createDirectorWithoutGpu(); }
    void TearDown() override {
        // Pooled nodes are let go while the director and the trace vector still exist; destroying
        // the director first would leave them to be released without it.
        AutoreleasePoolStack::instance().currentPool()->drain();
        Director::destroyInstance();
    }

    TraceNode* make(const std::string& name) { return TraceNode::create(name, trace); }

    void visit(Node* root) {
        // Drops earlier lifecycle entries, leaving only what this traversal logs. A null renderer
        // is enough because the traced draw never uses it.
        trace.clear();
        root->visit(nullptr, Matrix4::IDENTITY, 0);
    }

    std::vector<std::string> trace;
};

TEST_F(NodeTest, VisitDrawsNegativeChildrenThenTheParentThenTheRest) {
    TraceNode* parent = make("parent");
    parent->addChild(make("two"), 2);
    parent->addChild(make("zero"), 0);
    parent->addChild(make("minus"), -1);
    visit(parent);
    EXPECT_EQ(trace, (std::vector<std::string>{"draw minus", "draw parent", "draw zero", "draw two"}));
}

TEST_F(NodeTest, EqualZOrderKeepsArrivalAndReorderMovesBehind) {
    TraceNode* parent = make("parent");
    TraceNode* first = make("first");
    parent->addChild(first, 1);
    parent->addChild(make("second"), 1);

    // Setting the z order it already has does not count as a new arrival, so first stays ahead of
    // second.
    first->setLocalZOrder(1);
    visit(parent);
    EXPECT_EQ(trace, (std::vector<std::string>{"draw parent", "draw first", "draw second"}));

    // Reordering with the same z does renew the arrival number, which puts first behind its
    // sibling.
    parent->reorderChild(first, 1);
    visit(parent);
    EXPECT_EQ(trace, (std::vector<std::string>{"draw parent", "draw second", "draw first"}));
    EXPECT_GT(first->orderOfArrival(), parent->childByName("second")->orderOfArrival());
}

TEST_F(NodeTest, InvisibleParentHidesItsSubtree) {
    TraceNode* root = make("root");
    TraceNode* hidden = make("hidden");
    hidden->addChild(make("inner"));
    root->addChild(hidden);
    hidden->setVisible(false);
    visit(root);
    EXPECT_EQ(trace, (std::vector<std::string>{"draw root"}));
}

TEST_F(NodeTest, CameraMaskSuppressesOnlyTheNodesOwnDraw) {
    Scene* scene = Scene::create();
    TraceNode* masked = make("masked");
    masked->addChild(make("child"));
    scene->addChild(masked);
    // The false argument keeps the mask off the child, which therefore still draws under the
    // default camera.
    masked->setCameraMask(2, false);
    // Entering comes before rendering because the scene lists its default camera only from then
    // on.
    scene->onEnter();
    trace.clear();
    scene->render(nullptr, Matrix4::IDENTITY, nullptr);
    EXPECT_EQ(trace, (std::vector<std::string>{"draw child"}));
    EXPECT_EQ(Camera::visitingCamera(), nullptr);
    scene->onExit();
}

TEST_F(NodeTest, AddingToARunningParentEntersTheChildAtOnce) {
    TraceNode* parent = make("parent");
    parent->onEnter();
    parent->onEnterTransitionDone();
    // Discards the parent's own entries, so the log holds just what adding the child causes.
    trace.clear();
    TraceNode* child = make("child");
    parent->addChild(child);
    EXPECT_EQ(trace, (std::vector<std::string>{"enter child", "done child"}));
    EXPECT_TRUE(child->isRunning());

    trace.clear();
    // Without cleanup the child only leaves the stage: no cleanup entry may follow its exit.
    parent->removeChild(child, false);
    EXPECT_EQ(trace, (std::vector<std::string>{"exitStart child", "exit child"}));
    parent->onExit();
}

TEST_F(NodeTest, RemovalWithCleanupAndLookupOfAbsentChildren) {
    TraceNode* parent = make("parent");
    TraceNode* child = make("child");
    parent->addChild(child, 0, 7);
    EXPECT_EQ(parent->childByTag(7), child);
    EXPECT_EQ(parent->childByName("child"), child);
    EXPECT_EQ(parent->childByName("other"), nullptr);

    // No child carries tag 8, so this must leave the children untouched.
    parent->removeChildByTag(8, true);
    EXPECT_EQ(parent->childrenCount(), 1u);
    // Raises the count to three: pool, parent and this test. Removal takes it to two, and the
    // release below leaves the pool's reference for the drain.
    child->retain();
    parent->removeChildByTag(7, true);
    EXPECT_EQ(trace, (std::vector<std::string>{"cleanup child"}));
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->referenceCount(), 2u) << "the pool and this test hold it; the parent let go";
    child->release();
}

TEST_F(NodeTest, SceneFindsItsRootAndDescriptionsNameTheTag) {
    Scene* scene = Scene::create();
    Node* middle = Node::create();
    Node* leaf = Node::create();
    middle->addChild(leaf);
    scene->addChild(middle);
    // A scene does not report itself as its own scene; only its descendants find it.
    EXPECT_EQ(scene->scene(), nullptr);
    EXPECT_EQ(leaf->scene(), scene);
    leaf->setTag(7);
    EXPECT_EQ(leaf->description(), "<Node | Tag = 7>");
    scene->setTag(3);
    EXPECT_EQ(scene->description(), "<Scene | tag = 3>");
}

TEST_F(NodeTest, SceneListsItsDefaultCameraOnceItEntersAndKeepsItOnRemoveAll) {
    // Set before the scene is created, since the scene takes its content size from the view at
    // creation.
    Director::instance()->updateViewSizeInPoints(Size(450, 240));
    Scene* scene = Scene::create();
    EXPECT_TRUE(scene->contentSize().equals(Size(450, 240)));
    ASSERT_NE(scene->defaultCamera(), nullptr);
    EXPECT_TRUE(scene->cameras().empty());
    scene->onEnter();
    ASSERT_EQ(scene->cameras().size(), 1u);
    EXPECT_EQ(scene->cameras()[0], scene->defaultCamera());

    scene->addChild(Node::create());
    // Removes the plain node but spares the default camera, so one child remains and the camera
    // stays listed.
    scene->removeAllChildren();
    ASSERT_EQ(scene->childrenCount(), 1u);
    EXPECT_EQ(scene->children()[0], scene->defaultCamera());
    EXPECT_EQ(scene->cameras().size(), 1u);
    scene->onExit();
    EXPECT_TRUE(scene->cameras().empty());
}

TEST_F(NodeTest, CamerasRenderInDepthOrder) {
    Scene* scene = Scene::create();
    Camera* second = Camera::create();
    // The higher depth places this camera after the default one.
    second->setDepth(1);
    second->setCameraFlag(2);
    scene->addChild(second);
    scene->onEnter();
    const auto& cameras = scene->cameras();
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0], scene->defaultCamera());
    EXPECT_EQ(cameras[1], second);
    scene->onExit();
}

TEST_F(NodeTest, NameHashIsFnv1a) {
    // An empty name leaves the FNV-1a offset basis as it is; for "a" the basis is XORed with 0x61
    // and multiplied once by the FNV prime 0x01000193.
    EXPECT_EQ(nodeNameHash(""), 0x811C9DC5u);
    EXPECT_EQ(nodeNameHash("a"), 0xE40C292Cu);
}

TEST_F(NodeTest, ChildrenWhoseNamesShareAHashAreFoundByTheirOwnNames) {
    // Two known FNV-1a collisions.
    ASSERT_EQ(nodeNameHash("costarring"), nodeNameHash("liquid"));
    // Asserted first, because the lookups below prove nothing unless the hashes really collide.
    ASSERT_EQ(nodeNameHash("declinate"), nodeNameHash("macallums"));
    Node* parent = Node::create();
    Node* costarring = make("costarring");
    Node* liquid = make("liquid");
    parent->addChild(costarring);
    parent->addChild(liquid);
    parent->addChild(make("declinate"));
    EXPECT_EQ(parent->childByName("costarring"), costarring);
    EXPECT_EQ(parent->childByName("liquid"), liquid);
    // The added "declinate" has the same hash, so a lookup that compared hashes alone would return
    // it here instead of null.
    EXPECT_EQ(parent->childByName("macallums"), nullptr);
}

}  // namespace
}  // namespace engine
