/*
 * Checks node links, pattern search, camera bookkeeping and the colour layer without a GPU. Tests
 * build a small tree under the fixture's 450 x 240 view, call its methods directly and compare the
 * resulting pointers, transforms or log text. Objects from create() belong to the autorelease pool
 * until something else retains them, so tests hold raw pointers and free nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/2d/Camera.h"
#include "engine/2d/Layer.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/2d/tests/SceneGraphFixture.h"
#include "engine/testing/LogCapture.h"

namespace engine {
namespace {

class NodeTreeTest : public testing::SceneGraphTest {
protected:
    // Returns a borrowed pointer: the pool and then the parent keep the node alive.
    Node* named(const std::string& name, Node* parent) {
        Node* node = Node::create();
        node->setName(name);
        parent->addChild(node);
        return node;
    }
};

TEST_F(NodeTreeTest, AddChildRefusesWhatWouldBreakTheTree) {
    Node* root = Node::create();
    Node* middle = Node::create();
    Node* leaf = Node::create();
    root->addChild(middle);
    middle->addChild(leaf);
    Node* elsewhere = Node::create();

    struct Case {
        const char* name;
        Node* parent;
        Node* child;
        const char* log;
    };
    // The tree is root > middle > leaf, with elsewhere apart. Putting root under leaf would close
    // a cycle two levels up, so checking the direct parent alone is not enough.
    const Case cases[] = {
        {"null child", root, nullptr, "Node::addChild: the child is null; the tree is left as it was\n"},
        {"itself", middle, middle,
         "Node::addChild: a node cannot be its own child; the tree is left as it was\n"},
        {"has a parent", elsewhere, leaf,
         "Node::addChild: the child already has a parent; the tree is left as it was\n"},
        {"its ancestor", leaf, root,
         "Node::addChild: the child is an ancestor of this node; the tree is left as it was\n"},
        {"its parent", middle, root,
         "Node::addChild: the child is an ancestor of this node; the tree is left as it was\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LogCapture log;
        // Both overloads must refuse and log one line, so the expected text is the message twice.
        c.parent->addChild(c.child);
        c.parent->addChild(c.child, 3, 9);
        EXPECT_EQ(log.text(), std::string(c.log) + c.log);
    }
    EXPECT_EQ(root->childrenCount(), 1u);
    EXPECT_EQ(middle->childrenCount(), 1u);
    EXPECT_EQ(leaf->childrenCount(), 0u);
    EXPECT_EQ(elsewhere->childrenCount(), 0u);
    EXPECT_EQ(leaf->parent(), middle);
    EXPECT_EQ(root->parent(), nullptr);
}

TEST_F(NodeTreeTest, EnumerateChildrenFollowsThePattern) {
    Node* root = Node::create();
    Node* item1 = named("item1", root);
    named("item2", root);
    named("other", root);
    named("item11", item1);
    Node* a = named("a", root);
    named("b", a);
    named("bb", a);

    struct Case {
        const char* name;
        Node* start;
        const char* pattern;
        std::size_t stopAfter;
        std::vector<std::string> expected;
        const char* log;
    };
    // An expression has to match a whole name, so "item" finds nothing. "//" also searches below
    // the start and reports item11 after both direct children. A trailing "/.." searches from the
    // start's parent: from item1 that is root, so item1 itself is found, while root has no parent
    // and yields nothing.
    const Case cases[] = {
        {"one level", root, "item.*", 0, {"item1", "item2"}, ""},
        {"whole name only", root, "item", 0, {}, ""},
        {"recursive", root, "//item.*", 0, {"item1", "item2", "item11"}, ""},
        {"recursive stops", root, "//item.*", 1, {"item1"}, ""},
        {"two levels", root, "a/b", 0, {"b"}, ""},
        {"two levels with expression", root, "a/b+", 0, {"b", "bb"}, ""},
        {"from the parent", item1, "item.*/..", 0, {"item1", "item2"}, ""},
        {"from the parent of a root", root, "item.*/..", 0, {}, ""},
        {"malformed", root, "item[", 0, {}, "Node::enumerateChildren: \"item[\" is not a valid expression"},
        {"malformed below", root, "//a/(", 0, {}, "Node::enumerateChildren: \"(\" is not a valid expression"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LogCapture log;
        std::vector<std::string> found;
        c.start->enumerateChildren(c.pattern, [&](Node* node) {
            found.push_back(node->name());
            // Returning true ends the search: with stopAfter 1 it stops at item1, before item2 is
            // reported.
            return c.stopAfter != 0 && found.size() == c.stopAfter;
        });
        EXPECT_EQ(found, c.expected);
        if (*c.log == '\0') {
            EXPECT_EQ(log.text(), "");
        } else {
            // rfind at position 0 is a prefix test; the text after the prefix is left free.
            EXPECT_EQ(log.text().rfind(c.log, 0), 0u) << log.text();
            EXPECT_EQ(log.text().find('\n'), log.text().size() - 1) << "one line: " << log.text();
        }
    }
}

TEST_F(NodeTreeTest, UserObjectIsRetainedAndReplaced) {
    Node* node = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    node->setUserObject(first);
    // Setting the same object again must not add a reference: one is the pool's and one is node's.
    node->setUserObject(first);
    EXPECT_EQ(first->referenceCount(), 2u);
    node->setUserObject(second);
    EXPECT_EQ(first->referenceCount(), 1u);
    EXPECT_EQ(second->referenceCount(), 2u);
    EXPECT_EQ(node->userObject(), second);
    int data = 0;
    node->setUserData(&data);
    EXPECT_EQ(node->userData(), &data);
}

TEST_F(NodeTreeTest, TheDefaultCameraSurvivesEveryRemovalOfAllChildren) {
    Scene* scene = Scene::create();
    Camera* camera = scene->defaultCamera();
    for (const bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "with cleanup" : "without cleanup");
        scene->addChild(Node::create());
        scene->removeAllChildren(cleanup);
        ASSERT_EQ(scene->childrenCount(), 1u);
        EXPECT_EQ(scene->children()[0], camera);
        EXPECT_EQ(scene->defaultCamera(), camera);
    }
    // The call through the base type must keep the camera too.
    static_cast<Node*>(scene)->removeAllChildren();
    EXPECT_EQ(scene->defaultCamera(), camera);
}

TEST_F(NodeTreeTest, RemovingTheDefaultCameraLeavesNoDanglingPointer) {
    Scene* scene = Scene::create();
    scene->onEnter();
    Camera* camera = scene->defaultCamera();
    // The camera is now both the scene's default and the static visiting camera, so its removal
    // has to clear both pointers.
    Camera::setVisitingCamera(camera);
    scene->removeChild(camera, true);
    EXPECT_EQ(scene->defaultCamera(), nullptr);
    EXPECT_EQ(Camera::visitingCamera(), nullptr);
    EXPECT_TRUE(scene->cameras().empty());
    // Rendering has to cope with a scene that has no default camera.
    scene->render(nullptr, Matrix4::IDENTITY, nullptr);
    scene->removeAllChildren();
    EXPECT_EQ(scene->childrenCount(), 0u);
    scene->onExit();
}

TEST_F(NodeTreeTest, ADestroyedVisitingCameraIsForgotten) {
    Camera* camera = Camera::create();
    camera->retain();
    Camera::setVisitingCamera(camera);
    // This undoes the retain, leaving the pool's reference as the last one; the drain below drops
    // it and destroys the camera.
    camera->release();
    AutoreleasePoolStack::instance().currentPool()->drain();
    EXPECT_EQ(Camera::visitingCamera(), nullptr);
    EXPECT_EQ(RenderCamera::visiting(), nullptr);
}

TEST_F(NodeTreeTest, ANodeHiddenFromTheCameraStillPlacesItsChildren) {
    Scene* scene = Scene::create();
    Node* hidden = Node::create();
    hidden->setPosition(10.0f, 0.0f);
    hidden->setCameraMask(2, false);
    Node* child = Node::create();
    child->setPosition(5.0f, 0.0f);
    hidden->addChild(child);
    scene->addChild(hidden);
    scene->onEnter();
    scene->render(nullptr, Matrix4::IDENTITY, nullptr);
    // m[12] is the x translation: 10 from the parent plus 5 of its own.
    EXPECT_FLOAT_EQ(child->modelViewTransform().m[12], 15.0f);

    // The child's own position is unchanged, so 20 + 5 = 25 appears only if the parent's move is
    // passed down through the undrawn node.
    hidden->setPosition(20.0f, 0.0f);
    scene->render(nullptr, Matrix4::IDENTITY, nullptr);
    EXPECT_FLOAT_EQ(child->modelViewTransform().m[12], 25.0f);
    scene->onExit();
}

TEST_F(NodeTreeTest, ColourLayerCoversTheViewAndFollowsItsOpacity) {
    LayerColor* layer = LayerColor::create(ColorRGBA8::WHITE);
    ASSERT_NE(layer, nullptr);
    // Without a size argument the layer takes the view's size.
    EXPECT_TRUE(layer->contentSize().equals(Size(450, 240)));
    EXPECT_EQ(layer->blendFunc(), BlendFunc::AlphaNonPremultiplied);
    for (const LayerColor::Vertex& vertex : layer->vertices()) {
        EXPECT_EQ(vertex.color.r, 1.0f);
        EXPECT_EQ(vertex.color.g, 1.0f);
        EXPECT_EQ(vertex.color.b, 1.0f);
        EXPECT_EQ(vertex.color.a, 1.0f);
    }
    layer->setOpacity(128);
    // Opacity is written into the vertex colours as a fraction of 255.
    EXPECT_EQ(layer->vertices()[2].color.a, 128.0f / 255.0f);
    layer->setTag(4);
    EXPECT_EQ(layer->description(), "<Layer | Tag = 4>");
    EXPECT_EQ(Layer::create()->anchorPoint(), Vector2D(0.5f, 0.5f));
    EXPECT_TRUE(Layer::create()->ignoresAnchorPoint());
}

}  // namespace
}  // namespace engine
