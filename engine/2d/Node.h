// The element of the scene graph: an ordered list of children under one parent, drawn by a
// visit that walks the tree in (local z-order, order of arrival) order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/base/RefVector.h"
#include "engine/math/Geometry.h"
#include "engine/math/Matrix4.h"

namespace engine {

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

    virtual void setContentSize(const Size& size);
    const Size& contentSize() const { return _contentSize; }

    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    // The caller passes a child that has no parent and is not an ancestor of this node.
    virtual void addChild(Node* child, int z, const std::string& name);
    virtual void addChild(Node* child, int z, int tag);
    virtual void addChild(Node* child, int z);
    virtual void addChild(Node* child);
    virtual Node* childByTag(int tag) const;
    virtual Node* childByName(std::string_view name) const;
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

    // Lifecycle: `running` holds exactly between onEnter and onExit.
    virtual bool isRunning() const { return _running; }
    virtual void onEnter();
    virtual void onEnterTransitionDone();
    virtual void onExit();
    virtual void onExitTransitionStarting();
    virtual void cleanup();

    // The hook in which a node hands its render commands to the renderer; empty here.
    virtual void draw(Renderer* renderer, const Matrix4& transform, std::uint32_t flags);
    virtual void visit(Renderer* renderer, const Matrix4& parentTransform, std::uint32_t parentFlags);

    // The root of this node's tree when that root is a scene; null for a detached node and
    // for a scene itself.
    virtual Scene* scene() const;

    // The old service forgets this node before the new one is taken.
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* eventDispatcher() const { return _eventDispatcher; }
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* scheduler() const { return _scheduler; }

    virtual void pause();
    virtual void resume();

    virtual void setCameraMask(std::uint16_t mask, bool applyToChildren = true);
    std::uint16_t cameraMask() const { return _cameraMask; }
    bool isVisibleToVisitingCamera() const;

    const Matrix4& modelViewTransform() const { return _modelViewTransform; }

    std::function<void()> onEnterCallback;
    std::function<void()> onExitCallback;
    std::function<void()> onEnterTransitionDoneCallback;
    std::function<void()> onExitTransitionStartingCallback;

protected:
    // Takes the director (creating it on first use) and retains its scheduler and event
    // dispatcher.
    Node();

    // Combines the parent's flags with this node's own changes and refreshes the model-view
    // matrix when any of them says it is stale.
    std::uint32_t applyParentFlags(const Matrix4& parentTransform, std::uint32_t parentFlags);

    bool _transitionFinished = false;

private:
    void insertChild(Node* child, int z, int tag, const std::string& name, bool setTag);
    // Takes the child out of the running scene and off this node; removing it from
    // `_children` is left to the caller.
    void detachChild(Node* child, bool cleanup);
    void visitChildrenAndDraw(Renderer* renderer, std::uint32_t flags);

    Size _contentSize;
    bool _contentSizeDirty = true;
    Matrix4 _modelViewTransform;
    bool _transformUpdated = true;
    std::uint32_t _orderOfArrival = 0;
    int _localZOrder = 0;
    float _globalZOrder = 0.0f;
    RefVector<Node> _children;
    Node* _parent = nullptr;
    int _tag = kInvalidTag;
    std::string _name;
    std::uint32_t _nameHash = 0;
    Director* _director = nullptr;
    Scheduler* _scheduler = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    bool _running = false;
    bool _visible = true;
    bool _reorderChildDirty = false;
    std::uint16_t _cameraMask = 1;
};

// 32-bit FNV-1a, the hash that makes name lookups cheap.
std::uint32_t nodeNameHash(std::string_view name);

}  // namespace engine
