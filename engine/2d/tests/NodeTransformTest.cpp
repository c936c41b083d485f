/*
 * Checks the numbers behind node placement, colour and hit testing against values worked out by
 * hand. Tables of cases pair a small change to a fresh node with the expected result, and a shared
 * helper compares affine matrices within a tolerance. The tests move from a single node's matrix
 * to chains of parents, inverses and cached values, then to cascaded opacity and colour, and end
 * by mapping screen points into a node's own space. Some results are refreshed only by a visit, so
 * several tests visit a node before reading them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"
#include "engine/2d/tests/SceneGraphFixture.h"

namespace engine {
namespace {

using NodeTransformTest = testing::SceneGraphTest;

// The affine part of a node-to-parent matrix: (m0, m1, m4, m5, m12, m13).
void expectAffine(const AffineTransform& actual, const AffineTransform& expected) {
    // Absorbs the rounding of sines, cosines and products. Points map as x' = a*x + c*y + tx and
    // y' = b*x + d*y + ty, which is how the expected rows below are read.
    constexpr float kTolerance = 1e-5f;
    EXPECT_NEAR(actual.a, expected.a, kTolerance);
    EXPECT_NEAR(actual.b, expected.b, kTolerance);
    EXPECT_NEAR(actual.c, expected.c, kTolerance);
    EXPECT_NEAR(actual.d, expected.d, kTolerance);
    EXPECT_NEAR(actual.tx, expected.tx, kTolerance);
    EXPECT_NEAR(actual.ty, expected.ty, kTolerance);
}

TEST_F(NodeTransformTest, NodeToParentMatchesMatricesWorkedOutByHand) {
    struct Case {
        const char* name;
        std::function<void(Node&)> place;
        AffineTransform expected;
    };
    // Rows list a, b, c, d, tx, ty. A 45 degree skew puts tan 45 = 1 off the diagonal, while the
    // rotation skews use sin 30 = 0.5 and cos 30 = 0.866, so the two kinds are not
    // interchangeable.
    const Case cases[] = {
        {"identity", [](Node&) {}, {1, 0, 0, 1, 0, 0}},
        {"anchor shifts the translation",
         [](Node& n) {
             // The anchor lies at (0.5 * 40, 0.5 * 20) = (20, 10) and must land on the position,
             // so the translation is (100 - 20, 50 - 10) = (80, 40).
             n.setContentSize(Size(40, 20));
             n.setAnchorPoint(Vector2D(0.5f, 0.5f));
             n.setPosition(100, 50);
         },
         {1, 0, 0, 1, 80, 40}},
        {"ignoring the anchor keeps the position",
         [](Node& n) {
             n.setContentSize(Size(40, 20));
             n.setAnchorPoint(Vector2D(0.5f, 0.5f));
             // The anchor offset (20, 10) is no longer subtracted, so the translation equals the
             // position.
             n.setIgnoresAnchorPoint(true);
             n.setPosition(100, 50);
         },
         {1, 0, 0, 1, 100, 50}},
        {"scale",
         [](Node& n) {
             n.setScale(2, 3);
             n.setPosition(10, 20);
         },
         {2, 0, 0, 3, 10, 20}},
        {"scale about the anchor",
         [](Node& n) {
             // The anchor (5, 5) scales to (10, 10); translating by (-10, -10) brings it back to
             // the position, which is still (0, 0).
             n.setContentSize(Size(10, 10));
             n.setAnchorPoint(Vector2D(0.5f, 0.5f));
             n.setScale(2);
         },
         {2, 0, 0, 2, -10, -10}},
        // Positive angles turn clockwise: (1, 0) goes to (0, -1).
        {"rotation", [](Node& n) { n.setRotation(90); }, {0, -1, 1, 0, 0, 0}},
        {"rotation about the anchor",
         [](Node& n) {
             // The anchor (5, 10) turns to (10, -5), and the translation (-10, 5) cancels that so
             // the anchor stays at the origin.
             n.setContentSize(Size(10, 20));
             n.setAnchorPoint(Vector2D(0.5f, 0.5f));
             n.setRotation(90);
         },
         {0, -1, 1, 0, -10, 5}},
        {"skew x", [](Node& n) { n.setSkewX(45); }, {1, 0, 1, 1, 0, 0}},
        {"skew y", [](Node& n) { n.setSkewY(45); }, {1, 1, 0, 1, 0, 0}},
        {"rotation skew x only", [](Node& n) { n.setRotationSkewX(30); }, {1, 0, 0.5f, 0.8660254f, 0, 0}},
        {"rotation skew y only", [](Node& n) { n.setRotationSkewY(30); }, {0.8660254f, -0.5f, 0, 1, 0, 0}},
        {"rotate then scale",
         [](Node& n) {
             // Scaling acts along the node's own axes before the turn, whatever the order of the
             // setter calls: (1, 0) becomes (2, 0) and then (0, -2).
             n.setRotation(90);
             n.setScale(2, 1);
         },
         {0, -2, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        c.place(*node);
        // The affine and the 4x4 forms are separate getters and must agree, so both are held to
        // the same expected row.
        expectAffine(node->nodeToParentAffineTransform(), c.expected);
        expectAffine(AffineTransform::fromMatrix(node->nodeToParentTransform()), c.expected);
    }
}

TEST_F(NodeTransformTest, WorldTransformsChainThroughTheParents) {
    Node* grandparent = Node::create();
    grandparent->setPosition(100, 0);
    Node* parent = Node::create();
    parent->setPosition(10, 0);
    parent->setScale(2);
    Node* child = Node::create();
    child->setPosition(5, 5);
    grandparent->addChild(parent);
    parent->addChild(child);

    // The child's (5, 5) is doubled by the parent to (10, 10), moved by 10 to (20, 10), and moved
    // by the grandparent's 100 to (120, 10).
    expectAffine(AffineTransform::fromMatrix(child->nodeToWorldTransform()), {2, 0, 0, 2, 120, 10});
    expectAffine(child->nodeToWorldAffineTransform(), {2, 0, 0, 2, 120, 10});
    // Given an ancestor, the chain stops in that ancestor's space, so the grandparent's own offset
    // of 100 is left out.
    expectAffine(AffineTransform::fromMatrix(child->nodeToParentTransform(grandparent)),
                 {2, 0, 0, 2, 20, 10});
    expectAffine(child->nodeToParentAffineTransform(grandparent), {2, 0, 0, 2, 20, 10});
    // The inverse halves and then undoes the shift: -120 / 2 = -60 and -10 / 2 = -5.
    expectAffine(child->worldToNodeAffineTransform(), {0.5f, 0, 0, 0.5f, -60, -5});
    expectAffine(AffineTransform::fromMatrix(child->worldToNodeTransform()), {0.5f, 0, 0, 0.5f, -60, -5});
    // Covers one level only, so the offset is the parent's own: -10 / 2 = -5.
    expectAffine(parent->parentToNodeAffineTransform(), {0.5f, 0, 0, 0.5f, -5, 0});

    child->setContentSize(Size(10, 4));
    // The box is in the parent's space and ignores the parent's scale, so the size stays 10 by 4.
    const Rect box = child->boundingBox();
    EXPECT_TRUE(box.equals(Rect(5, 5, 10, 4))) << box.origin.x << " " << box.origin.y;
    // Clockwise, (10, 0) goes to (0, -10) and (0, 4) to (4, 0). The turned box spans x 0 to 4 and
    // y -10 to 0, and adding the position (5, 5) gives origin (5, -5) and size 4 by 10.
    child->setRotation(90);
    const Rect turned = child->boundingBox();
    EXPECT_NEAR(turned.origin.x, 5.0f, 1e-5f);
    EXPECT_NEAR(turned.origin.y, -5.0f, 1e-5f);
    EXPECT_NEAR(turned.size.width, 4.0f, 1e-5f);
    EXPECT_NEAR(turned.size.height, 10.0f, 1e-5f);
}

TEST_F(NodeTransformTest, SettersMarkOnlyRealChanges) {
    Node* node = Node::create();
    node->setContentSize(Size(40, 20));
    // Visiting clears the updated mark left by the setup, giving a known starting state.
    node->visit(nullptr, Matrix4::IDENTITY, 0);
    ASSERT_FALSE(node->isTransformUpdated());

    // At 40 a float cannot hold a step of 1e-7, so the sum rounds back to exactly 40 and the size
    // is unchanged.
    node->setContentSize(Size(40.0f + 1e-7f, 20.0f));
    node->setAnchorPoint(Vector2D(1e-8f, 0.0f));
    node->setPosition(0, 0);
    node->setScale(1);
    node->setRotation(0);
    node->setAdditionalTransform(nullptr);
    EXPECT_TRUE(node->isTransformUpdated()) << "removing a missing additional transform still marks updates";
    // Clears the mark again, so the repeated size and position that follow are judged on their
    // own.
    node->visit(nullptr, Matrix4::IDENTITY, 0);
    node->setContentSize(Size(40.0f + 1e-7f, 20.0f));
    node->setPosition(0, 0);
    EXPECT_FALSE(node->isTransformUpdated());
    node->setPositionX(1);
    EXPECT_TRUE(node->isTransformUpdated());
}

TEST_F(NodeTransformTest, RotationQuaternionFollowsTheAngles) {
    Node* node = Node::create();
    node->setRotation(90);
    // A clockwise quarter turn is -90 degrees about z, and a quaternion holds half the angle: z =
    // -sin 45 and w = cos 45.
    const Quaternion q = node->rotationQuat();
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
    EXPECT_NEAR(q.z, -0.70710677f, 1e-6f);
    EXPECT_NEAR(q.w, 0.70710677f, 1e-6f);

    // Only the x component changes, leaving 30 against 90; with unequal components there is no
    // single z angle to express.
    node->setRotationSkewX(30);
    EXPECT_EQ(node->rotationQuat().z, 0.0f) << "unequal skew components leave z to the skew-rotation";

    // 2 (w y - z x) is a hair above 1 here; the angle is clamped to 90 degrees.
    node->setRotationQuat(Quaternion(0.0f, 0.70710683f, 0.0f, 0.70710683f));
    EXPECT_EQ(node->rotation3D().y, 90.0f);
    // The z angle of a 3D rotation is readable through the skew components, here as 45.
    node->setRotation3D(Vector3D(0, 0, 45));
    EXPECT_FLOAT_EQ(node->rotationSkewY(), 45.0f);
}

TEST_F(NodeTransformTest, AdditionalTransformAppliesAfterThePlacementAndComesOff) {
    Node* node = Node::create();
    node->setPosition(10, 0);
    Matrix4 extra;
    Matrix4::makeScale(2, 2, 1, extra);
    node->setAdditionalTransform(&extra);
    // The translation stays 10 rather than growing to 20, so a point is scaled by the extra matrix
    // first and then moved by the position.
    expectAffine(node->nodeToParentAffineTransform(), {2, 0, 0, 2, 10, 0});
    // Null takes the extra matrix off and must bring back the plain placement, not leave the scale
    // baked in.
    node->setAdditionalTransform(nullptr);
    expectAffine(node->nodeToParentAffineTransform(), {1, 0, 0, 1, 10, 0});
}

TEST_F(NodeTransformTest, NormalizedPositionFollowsTheParentSize) {
    Node* parent = Node::create();
    parent->setContentSize(Size(200, 100));
    Node* child = Node::create();
    child->setNormalizedPosition(Vector2D(0.5f, 0.25f));
    parent->addChild(child);
    // The fraction is turned into points during the visit: 0.5 * 200 = 100 and 0.25 * 100 = 25.
    parent->visit(nullptr, Matrix4::IDENTITY, 0);
    EXPECT_EQ(child->position(), Vector2D(100, 25));
    parent->setContentSize(Size(400, 100));
    // The stored fraction is applied again to the new width, 0.5 * 400 = 200, though the child
    // itself was not touched.
    parent->visit(nullptr, Matrix4::IDENTITY, 0);
    EXPECT_EQ(child->position(), Vector2D(200, 25));
    // An explicit position ends the normalized mode, so the later parent resize no longer moves
    // the child.
    child->setPosition(1, 1);
    parent->setContentSize(Size(40, 10));
    parent->visit(nullptr, Matrix4::IDENTITY, 0);
    EXPECT_EQ(child->position(), Vector2D(1, 1));
}

TEST_F(NodeTransformTest, OpacityAndColourCascade) {
    Node* parent = Node::create();
    Node* full = Node::create();
    Node* partial = Node::create();
    // Own values are set before the child has a parent; the cascade has to multiply them without
    // overwriting them.
    partial->setOpacity(100);
    partial->setColor(ColorRGB8(100, 200, 255));
    parent->addChild(full);
    parent->addChild(partial);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);

    parent->setOpacity(128);
    // An untouched child starts fully opaque, so 255 * 128 / 255 gives the parent's 128.
    EXPECT_EQ(full->displayedOpacity(), 128);
    EXPECT_EQ(partial->displayedOpacity(), 50) << "truncate(100 * 128 / 255.0)";
    EXPECT_EQ(partial->opacity(), 100);

    parent->setColor(ColorRGB8(128, 0, 255));
    // Channels are multiplied separately and truncated: 100 * 128 / 255 = 50, 200 * 0 / 255 = 0,
    // and 255 * 255 / 255 = 255.
    EXPECT_EQ(partial->displayedColor(), ColorRGB8(50, 0, 255));
    EXPECT_EQ(full->displayedColor(), ColorRGB8(128, 0, 255));

    Node* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->displayedOpacity(), 128) << "adding a child re-runs the cascade";
    EXPECT_EQ(late->displayedColor(), ColorRGB8(128, 0, 255));

    // Turning the cascade off must put the children back to their own values at once, without
    // another setter call or a visit.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(parent->displayedOpacity(), 128);
    EXPECT_EQ(partial->displayedOpacity(), 100);
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(partial->displayedColor(), ColorRGB8(100, 200, 255));
    EXPECT_EQ(parent->displayedColor(), ColorRGB8(128, 0, 255)) << "the node's own colour is left";
}

// The child sets its own values after the parent has faded and tinted; only a parent that
// cascades passes them on.
TEST_F(NodeTransformTest, ChildrenTakeTheirParentsOpacityAndColourOnlyWhereItCascades) {
    struct Case {
        const char* name;
        bool cascade;
        std::uint8_t opacity;
        ColorRGB8 color;
    };
    // The cascading row expects products, such as 100 * 128 / 255 truncated to 50; the other row
    // expects the child's own values unchanged.
    const Case cases[] = {
        {"parent that cascades", true, 50, ColorRGB8(50, 0, 255)},
        {"parent that does not cascade", false, 100, ColorRGB8(100, 200, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = Node::create();
        parent->setCascadeOpacityEnabled(c.cascade);
        parent->setCascadeColorEnabled(c.cascade);
        parent->setOpacity(128);
        parent->setColor(ColorRGB8(128, 0, 255));
        Node* child = Node::create();
        parent->addChild(child);
        child->setOpacity(100);
        child->setColor(ColorRGB8(100, 200, 255));
        EXPECT_EQ(child->displayedOpacity(), c.opacity);
        EXPECT_EQ(child->displayedColor(), c.color);
        // The child's flags govern what it passes down to its own children, not what it takes from
        // its parent, so the displayed values must hold.
        child->setCascadeOpacityEnabled(true);
        child->setCascadeColorEnabled(true);
        EXPECT_EQ(child->displayedOpacity(), c.opacity) << "the child's own cascade changes nothing above it";
        EXPECT_EQ(child->displayedColor(), c.color);
    }
}

// The inverse is cached beside the node-to-parent matrix; every change of placement must
// drop it.
TEST_F(NodeTransformTest, ParentToNodeFollowsEveryChangeOfPlacement) {
    Matrix4 doubled;
    Matrix4::makeScale(2, 2, 1, doubled);
    struct Case {
        const char* name;
        std::function<void(Node&)> change;
        AffineTransform expected;
    };
    // Inverses start from position (10, 0). Scaling by 4 gives (x - 10) / 4, hence 0.25 and -2.5.
    // The matrix set directly replaces the placement, so the old offset of 10 is gone from the
    // expected inverse.
    const Case cases[] = {
        {"move", [](Node& node) { node.setPosition(30, -4); }, {1, 0, 0, 1, -30, 4}},
        {"scale", [](Node& node) { node.setScale(4); }, {0.25f, 0, 0, 0.25f, -2.5f, 0}},
        {"matrix set directly",
         [&](Node& node) { node.setNodeToParentTransform(doubled); },
         {0.5f, 0, 0, 0.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        node->setPosition(10, 0);
        // This read matters beyond its own check: it fills the cache, so a change that failed to
        // drop the inverse would show the old value below.
        expectAffine(node->parentToNodeAffineTransform(), {1, 0, 0, 1, -10, 0});
        c.change(*node);
        expectAffine(node->parentToNodeAffineTransform(), c.expected);
    }
}

TEST_F(NodeTransformTest, ScreenPointHitTest) {
    Camera* camera = Camera::create();
    Node* node = Node::create();
    // The left edge lies on the screen centre, where the unprojection is exact.
    node->setPosition(225, 100);
    node->setContentSize(Size(50, 30));
    // The rectangle is in the node's space, so on screen it covers x 225 to 275 and y 100 to 130.
    const Rect rect(0, 0, 50, 30);

    struct Case {
        const char* name;
        Vector2D point;
        Rect rect;
        bool hit;
    };
    // Misses lie one unit outside that area, and the left edge itself counts as a hit. A rectangle
    // with zero width or negative height is never hit, even by a point on its origin edge or
    // within the node.
    const Case cases[] = {
        {"inside", {245, 110}, rect, true},
        {"left of it", {224, 110}, rect, false},
        {"on the left edge", {225, 120}, rect, true},
        {"above it", {245, 131}, rect, false},
        {"right of it", {276, 110}, rect, false},
        {"zero width", {225, 110}, Rect(0, 0, 0, 30), false},
        {"negative height", {245, 110}, Rect(0, 0, 50, -30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3D hit;
        EXPECT_EQ(Node::isScreenPointInRect(c.point, camera, node->worldToNodeTransform(), c.rect, &hit),
                  c.hit);
    }
    Vector3D hit;
    ASSERT_TRUE(
        Node::isScreenPointInRect(Vector2D(245, 110), camera, node->worldToNodeTransform(), rect, &hit));
    // The hit is reported in the node's space: 245 - 225 = 20 and 110 - 100 = 10.
    EXPECT_NEAR(hit.x, 20.0f, 1e-3f);
    EXPECT_NEAR(hit.y, 10.0f, 1e-3f);
    // Without a camera the same point that hit above must miss.
    EXPECT_FALSE(
        Node::isScreenPointInRect(Vector2D(245, 110), nullptr, node->worldToNodeTransform(), rect, nullptr));

    // Must come last, since the collapsed node can no longer be mapped back from world space. The
    // point tested is the node's own position, where it would otherwise be hit.
    node->setScale(0);
    EXPECT_FALSE(
        Node::isScreenPointInRect(Vector2D(225, 100), camera, node->worldToNodeTransform(), rect, nullptr))
        << "a node scaled to nothing has no inverse and is never hit";
}

}  // namespace
}  // namespace engine
