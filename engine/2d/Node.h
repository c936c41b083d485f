// The element of the scene graph: an ordered list of children under one parent, a placement in
// the parent's space with cached matrices, a colour and opacity that may pass down the tree,
// and a visit that walks the tree in (local z-order, order of arrival) order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/2d/AffineTransform.h"
#include "engine/base/RefVector.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine {

namespace backend {
class ProgramState;
}

class Action;
class ActionManager;
class Camera;
class Director;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

// Bits of the flags a visit hands down the tree.
enum VisitFlags : std::uint32_t {
    TransformDirty = 1u << 0,
    ContentSizeDirty = 1u << 1,
};

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    ~Node() override;

    virtual bool init() { return true; }
    virtual std::string description() const;

    // Ordering among siblings and in the render queue.
    virtual void setLocalZOrder(int z);
    virtual void storeLocalZOrder(int z) { _localZOrder = z; }
    virtual int localZOrder() const { return _localZOrder; }
    virtual void setGlobalZOrder(float z);
    virtual float globalZOrder() const { return _globalZOrder; }
    std::uint32_t orderOfArrival() const { return _orderOfArrival; }

    // Scale; exact comparisons, so a setter with the stored value marks nothing.
    virtual void setScaleX(float scale);
    virtual float scaleX() const { return _scaleX; }
    virtual void setScaleY(float scale);
    virtual float scaleY() const { return _scaleY; }
    virtual void setScaleZ(float scale);
    virtual float scaleZ() const { return _scaleZ; }
    virtual void setScale(float scale);
    virtual float scale() const { return _scaleX; }
    virtual void setScale(float scaleX, float scaleY);

    // Position in the parent's space, in points.
    virtual void setPosition(const Vector2D& position);
    virtual void setPosition(float x, float y);
    virtual const Vector2D& position() const { return _position; }
    virtual void position(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float positionX() const { return _position.x; }
    virtual void setPositionY(float y);
    virtual float positionY() const { return _position.y; }
    virtual void setPosition3D(const Vector3D& position);
    virtual Vector3D position3D() const { return Vector3D(_position.x, _position.y, _positionZ); }
    virtual void setPositionZ(float z);
    virtual float positionZ() const { return _positionZ; }
    // A fraction of the parent's content size, turned into a position during the next visit.
    virtual void setNormalizedPosition(const Vector2D& position);
    virtual const Vector2D& normalizedPosition() const { return _normalizedPosition; }

    virtual void setSkewX(float degrees);
    virtual float skewX() const { return _skewX; }
    virtual void setSkewY(float degrees);
    virtual float skewY() const { return _skewY; }

    // Anchor and content size compare within the value types' tolerance.
    virtual void setAnchorPoint(const Vector2D& anchor);
    virtual const Vector2D& anchorPoint() const { return _anchorPoint; }
    virtual const Vector2D& anchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setContentSize(const Size& size);
    virtual const Size& contentSize() const { return _contentSize; }

    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    // Degrees; positive angles turn clockwise.
    virtual void setRotation(float degrees);
    virtual float rotation() const { return _rotationSkewX; }
    virtual void setRotation3D(const Vector3D& degrees);
    virtual Vector3D rotation3D() const { return Vector3D(_rotationX, _rotationY, _rotationSkewX); }
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion rotationQuat() const { return _rotationQuat; }
    virtual void setRotationSkewX(float degrees);
    virtual float rotationSkewX() const { return _rotationSkewX; }
    virtual void setRotationSkewY(float degrees);
    virtual float rotationSkewY() const { return _rotationSkewY; }
    virtual void setIgnoresAnchorPoint(bool ignore);
    virtual bool ignoresAnchorPoint() const { return _ignoresAnchorPoint; }

    // Refused with a log line, leaving the tree as it was: a null child, a child that already
    // has a parent, the node itself and any ancestor of the node.
    virtual void addChild(Node* child, int z, const std::string& name);
    virtual void addChild(Node* child, int z, int tag);
    virtual void addChild(Node* child, int z);
    virtual void addChild(Node* child);
    virtual Node* childByTag(int tag) const;
    virtual Node* childByName(std::string_view name) const;
    // The pattern is a regular expression per level, levels separated by '/'; a leading "//"
    // searches the whole subtree and a trailing "/.." starts at the parent. The callback
    // returns true to stop. A malformed expression is logged and matches nothing.
    virtual void enumerateChildren(const std::string& pattern,
                                   const std::function<bool(Node*)>& callback) const;
    virtual RefVector<Node>& children() { return _children; }
    virtual const RefVector<Node>& children() const { return _children; }
    virtual std::size_t childrenCount() const { return _children.size(); }
    virtual void setParent(Node* parent);
    virtual Node* parent() { return _parent; }
    virtual const Node* parent() const { return _parent; }
    virtual void removeFromParent();
    virtual void removeFromParent(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup);
    virtual void removeChildByTag(int tag, bool cleanup);
    virtual void removeChildByName(std::string_view name, bool cleanup);
    virtual void removeAllChildren();
    virtual void removeAllChildren(bool cleanup);
    virtual void reorderChild(Node* child, int z);
    virtual void sortAllChildren();

    virtual int tag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual const std::string& name() const { return _name; }
    virtual void setName(const std::string& name);

    // Not owned by the node.
    virtual void* userData() { return _userData; }
    virtual const void* userData() const { return _userData; }
    virtual void setUserData(void* data) { _userData = data; }
    // Retained by the node.
    virtual Ref* userObject() { return _userObject; }
    virtual const Ref* userObject() const { return _userObject; }
    virtual void setUserObject(Ref* object);

    // Lifecycle: `running` holds exactly between onEnter and onExit.
    virtual bool isRunning() const { return _running; }
    virtual void onEnter();
    virtual void onEnterTransitionDone();
    virtual void onExit();
    virtual void onExitTransitionStarting();
    virtual void cleanup();

    // The hook in which a node hands its render commands to the renderer; empty here.
    virtual void draw(Renderer* renderer, const Matrix4& transform, std::uint32_t flags);
    virtual void draw();
    // The director's model-view stack holds this node's matrix while its children are
    // visited; a node without children is drawn without touching the stack.
    virtual void visit(Renderer* renderer, const Matrix4& parentTransform, std::uint32_t parentFlags);
    virtual void visit();

    // The root of this node's tree when that root is a scene; null for a detached node and
    // for a scene itself.
    virtual Scene* scene() const;

    // The content rectangle in the parent's space.
    virtual Rect boundingBox() const;

    // The old service forgets this node before the new one is taken.
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* eventDispatcher() const { return _eventDispatcher; }
    virtual void setActionManager(ActionManager* manager);
    virtual ActionManager* actionManager() { return _actionManager; }
    virtual const ActionManager* actionManager() const { return _actionManager; }
    // Paused exactly when the node is not running.
    virtual Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* actionByTag(int tag);
    std::size_t numberOfRunningActions() const;
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* scheduler() { return _scheduler; }
    virtual const Scheduler* scheduler() const { return _scheduler; }
    // update(dt) once per frame from the scheduler, lower priorities first.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();

    virtual void resume();
    virtual void pause();
    virtual void update(float dt);
    // Forwards to every child.
    virtual void updateTransform();

    // Matrices: node-to-parent is cached and rebuilt when the placement changed.
    virtual const Matrix4& nodeToParentTransform() const;
    virtual Matrix4 nodeToParentTransform(const Node* ancestor) const;
    virtual AffineTransform nodeToParentAffineTransform() const;
    virtual AffineTransform nodeToParentAffineTransform(const Node* ancestor) const;
    virtual void setNodeToParentTransform(const Matrix4& transform);
    virtual const Matrix4& parentToNodeTransform() const;
    virtual AffineTransform parentToNodeAffineTransform() const;
    virtual Matrix4 nodeToWorldTransform() const;
    virtual AffineTransform nodeToWorldAffineTransform() const;
    virtual Matrix4 worldToNodeTransform() const;
    virtual AffineTransform worldToNodeAffineTransform() const;
    // An extra transform applied after the placement; null takes it away.
    void setAdditionalTransform(const Matrix4* additional);
    const Matrix4* additionalTransform() const {
        return _additionalTransform != nullptr ? &_additionalTransform->extra : nullptr;
    }
    Matrix4 transformFromParent(const Matrix4& parentTransform) const;

    // Colour and opacity; the displayed values include the parents' when cascading is on.
    virtual std::uint8_t opacity() const { return _realOpacity; }
    virtual std::uint8_t displayedOpacity() const { return _displayedOpacity; }
    virtual void setOpacity(std::uint8_t opacity);
    virtual void updateDisplayedOpacity(std::uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool enabled);
    virtual const ColorRGB8& color() const { return _realColor; }
    virtual const ColorRGB8& displayedColor() const { return _displayedColor; }
    virtual void setColor(const ColorRGB8& color);
    virtual void updateDisplayedColor(const ColorRGB8& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool enabled);
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    virtual void setCameraMask(std::uint16_t mask, bool applyToChildren = true);
    std::uint16_t cameraMask() const { return _cameraMask; }
    bool isVisibleToVisitingCamera() const;

    virtual void setProgramState(backend::ProgramState* programState);
    virtual backend::ProgramState* programState() const { return _programState; }

    const Matrix4& modelViewTransform() const { return _modelViewTransform; }
    // Changes whenever the visit rewrites modelViewTransform, so that what a node derives from
    // the matrix can be kept until it changes.
    std::uint32_t modelViewVersion() const { return _modelViewVersion; }
    bool isTransformUpdated() const { return _transformUpdated; }

    // Whether the screen point (in points, origin bottom-left) falls on rect, in the space of
    // worldToNode, seen through the camera; hit receives the point on the rectangle's plane.
    // A worldToNode that cannot be inverted (a node scaled to nothing) never hits.
    static bool isScreenPointInRect(const Vector2D& point, const Camera* camera, const Matrix4& worldToNode,
                                    const Rect& rect, Vector3D* hit);

protected:
    // Takes the director (creating it on first use) and retains its scheduler, action manager
    // and event dispatcher.
    Node();

    // Combines the parent's flags with this node's own changes and refreshes the model-view
    // matrix when any of them says it is stale.
    std::uint32_t applyParentFlags(const Matrix4& parentTransform, std::uint32_t parentFlags);

    // Called whenever the displayed colour or opacity was recomputed.
    virtual void updateColor() {}
    void updateCascadeOpacity();
    void disableCascadeOpacity();
    void updateCascadeColor();
    void disableCascadeColor();

    void markPlacementChanged();
    // The node's picture changed: the run loop draws the next frame.
    static void markDrawingChanged();
    Director* director() const { return _director; }

    // The hot part: what the visit of every node reads in every frame, packed at the front of
    // the object (after the reference count), the matrix on the cache line after it, so that
    // a visit of a node that did not move touches one line of it.
private:
    int _localZOrder = 0;
    float _globalZOrder = 0.0f;

protected:
    std::uint32_t _modelViewVersion = 0;

private:
    std::uint16_t _cameraMask = 1;
    bool _visible = true;
    bool _usesNormalizedPosition = false;
    bool _normalizedPositionDirty = false;
    bool _reorderChildDirty = false;

protected:
    bool _transformUpdated = true;
    bool _contentSizeDirty = true;

private:
    RefVector<Node> _children;
    Director* _director = nullptr;

protected:
    Matrix4 _modelViewTransform;

    // The cold part.
    bool _transitionFinished = false;
    bool _running = false;
    std::uint8_t _displayedOpacity = 255;
    std::uint8_t _realOpacity = 255;
    ColorRGB8 _displayedColor = ColorRGB8::WHITE;
    ColorRGB8 _realColor = ColorRGB8::WHITE;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
    backend::ProgramState* _programState = nullptr;

private:
    struct AdditionalTransform {
        Matrix4 extra;
        Matrix4 backup;
    };

    bool acceptsChild(const Node* child, const char* operation) const;
    void insertChild(Node* child, int z, int tag, const std::string& name, bool setTag);
    // Takes the child out of the running scene and off this node; removing it from
    // `_children` is left to the caller.
    void detachChild(Node* child, bool cleanup);
    void visitChildrenAndDraw(Renderer* renderer, std::uint32_t flags);
    void updateRotationQuat();
    void rebuildNodeToParentTransform() const;
    void applyAdditionalTransform() const;
    void updateAnchorPointInPoints();

    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    float _rotationSkewX = 0.0f;
    float _rotationSkewY = 0.0f;
    Quaternion _rotationQuat;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;
    Vector2D _position;
    float _positionZ = 0.0f;
    Vector2D _normalizedPosition;
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    Vector2D _anchorPointInPoints;
    Vector2D _anchorPoint;
    Size _contentSize;
    // The cached matrices are rebuilt by const readers.
    mutable Matrix4 _transform;
    mutable bool _transformDirty = true;
    mutable Matrix4 _inverse;
    mutable bool _inverseDirty = true;
    std::unique_ptr<AdditionalTransform> _additionalTransform;
    mutable bool _additionalTransformDirty = false;
    std::uint32_t _orderOfArrival = 0;
    Node* _parent = nullptr;
    int _tag = kInvalidTag;
    std::string _name;
    std::uint32_t _nameHash = 0;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    bool _ignoresAnchorPoint = false;

public:
    // Last in the object, away from the hot part.
    std::function<void()> onEnterCallback;
    std::function<void()> onExitCallback;
    std::function<void()> onEnterTransitionDoneCallback;
    std::function<void()> onExitTransitionStartingCallback;
};

// 32-bit FNV-1a, the hash that makes name lookups cheap.
std::uint32_t nodeNameHash(std::string_view name);

}  // namespace engine
