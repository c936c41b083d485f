/*
 * Keeps a tree of reference-counted nodes consistent while children are added, removed and
 * reordered, and walks that tree to draw it. Each addChild overload asks acceptsChild and then
 * goes through insertChild, and removals go through detachChild, so parent pointer, arrival number
 * and lifecycle hooks change together. Edits set dirty flags that a later visit settles: it
 * refreshes the matrix in applyParentFlags, sorts the children and hands the combined flags down.
 * Entering and leaving pass down the tree too, resuming or pausing each node at the scheduler,
 * action manager and event dispatcher, which a node retains and which may be null.
 */
#include "engine/2d/Node.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include "engine/2d/ActionManager.h"
#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/Log.h"
#include "engine/renderer/backend/ProgramState.h"

namespace engine {

namespace {

// Every insertion and reorder takes a fresh, larger value, so siblings of equal local z-order
// keep the order in which they arrived.
std::uint32_t orderOfArrivalCounter = 0;

constexpr std::size_t kFirstChildrenCapacity = 4;

template <typename Service>
void retainService(Service* service) {
    if (service != nullptr) {
        service->retain();
    }
}

}  // namespace

std::uint32_t nodeNameHash(std::string_view name) {
    std::uint32_t hash = 0x811C9DC5u;
    for (const char byte : name) {
        // Plain char may be signed, so without the cast a byte such as 0xE9 would widen to
        // 0xFFFFFFE9 and disturb the upper bits as well. The product wraps modulo 2^32; the name
        // "a" hashes to 0xE40C292C.
        hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
    }
    return hash;
}

// The result is autoreleased, so a caller that keeps it has to hold a reference of its own. When
// init() fails the node is deleted before it reaches the pool, and the caller gets null.
Node* Node::create() {
    auto* node = new Node();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// The class declares _director ahead of the three services, and members are initialised in
// declaration order, so it is already set when they are read from it. Moving the declaration would
// break this list.
Node::Node()
    : _director(Director::instance()),
      _scheduler(_director->scheduler()),
      _actionManager(_director->actionManager()),
      _eventDispatcher(_director->eventDispatcher()) {
    retainService(_scheduler);
    retainService(_actionManager);
    retainService(_eventDispatcher);
}

Node::~Node() {
    if (_userObject != nullptr) {
        _userObject->release();
    }
    // A child that something else still references outlives this node; clearing its pointer keeps
    // parent() and scene() from following a destroyed parent. No exit hooks or cleanup() run on
    // the children here.
    for (Node* child : _children) {
        child->_parent = nullptr;
    }
    // Each service is told to forget this node while the node still holds its reference, because a
    // release may destroy the service.
    if (_actionManager != nullptr) {
        _actionManager->removeAllActionsFromTarget(this);
    }
    if (_scheduler != nullptr) {
        _scheduler->unscheduleAllFor(this);
    }
    if (_actionManager != nullptr) {
        _actionManager->release();
    }
    if (_scheduler != nullptr) {
        _scheduler->release();
    }
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->removeListenersForNode(this, false);
        _eventDispatcher->release();
    }
    if (_programState != nullptr) {
        _programState->release();
    }
}

// Nodes may outlive their director (autoreleased ones go with the pool after it), so the
// director is looked up rather than remembered.
void Node::markDrawingChanged() {
    if (Director* current = Director::existingInstance()) {
        current->requestFrame();
    }
}

std::string Node::description() const { return "<Node | Tag = " + std::to_string(_tag) + ">"; }

// Changing the order also gives the node a new arrival number through reorderChild, so it lands
// behind siblings that already have that z. With A and B both at 1, moving A to 0 and back to 1
// leaves A after B. Without a parent only the value is stored.
void Node::setLocalZOrder(int z) {
    if (z == _localZOrder) {
        return;
    }
    storeLocalZOrder(z);
    if (_parent != nullptr) {
        _parent->reorderChild(this, z);
    }
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->setDirtyForNode(this);
    }
}

void Node::setGlobalZOrder(float z) {
    if (z == _globalZOrder) {
        return;
    }
    _globalZOrder = z;
    markDrawingChanged();
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->setDirtyForNode(this);
    }
}

void Node::setVisible(bool visible) {
    if (visible == _visible) {
        return;
    }
    _visible = visible;
    // Visits to a hidden node return before applyParentFlags, so moves of its ancestors in the
    // meantime never reached its model-view matrix. Showing it therefore counts as a placement
    // change, while hiding it only needs a new frame.
    if (visible) {
        markPlacementChanged();
    } else {
        markDrawingChanged();
    }
}

// The null test has to come first because the later ones read the child. Callers must not touch
// the child or the list until this has returned true.
bool Node::acceptsChild(const Node* child, const char* operation) const {
    const char* refusal = nullptr;
    if (child == nullptr) {
        refusal = "the child is null";
    } else if (child == this) {
        refusal = "a node cannot be its own child";
    } else if (child->_parent != nullptr) {
        refusal = "the child already has a parent";
    } else {
        // Only a child without a parent gets this far, so a match can only be the root of this
        // node's own tree. Accepting it would close a loop in which scene() and the visit never
        // end.
        for (const Node* ancestor = _parent; ancestor != nullptr; ancestor = ancestor->_parent) {
            if (ancestor == child) {
                refusal = "the child is an ancestor of this node";
                break;
            }
        }
    }
    if (refusal != nullptr) {
        writeLog("Node::%s: %s; the tree is left as it was", operation, refusal);
        return false;
    }
    return true;
}

void Node::addChild(Node* child, int z, const std::string& name) {
    if (acceptsChild(child, "addChild")) {
        insertChild(child, z, 0, name, false);
    }
}

void Node::addChild(Node* child, int z, int tag) {
    if (acceptsChild(child, "addChild")) {
        insertChild(child, z, tag, std::string(), true);
    }
}

void Node::addChild(Node* child, int z) {
    // The check stays in its own statement ahead of the call, because the arguments of insertChild
    // already dereference the child.
    if (acceptsChild(child, "addChild")) {
        insertChild(child, z, 0, child->name(), false);
    }
}

void Node::addChild(Node* child) {
    if (acceptsChild(child, "addChild")) {
        insertChild(child, child->localZOrder(), 0, child->name(), false);
    }
}

// Shared tail of the addChild overloads; the child must have passed acceptsChild. Either the tag
// or the name is written, as setTag says, and the other argument is ignored: the 0 passed along
// with a name never reaches the child.
void Node::insertChild(Node* child, int z, int tag, const std::string& name, bool setTag) {
    if (_children.empty() && _children.capacity() < kFirstChildrenCapacity) {
        _children.reserve(kFirstChildrenCapacity);
    }
    // Marking this node, not just the child, makes its next visit send TransformDirty to the
    // children, the new one included.
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->storeLocalZOrder(z);
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    child->setParent(this);
    child->_orderOfArrival = ++orderOfArrivalCounter;
    // The hooks come after z-order, tag or name, and parent are set, so they can rely on them.
    // Under a node that is not running nothing is called; the child enters later, when this node's
    // onEnter walks the list. The second hook follows only if this node has already had its own.
    if (_running) {
        child->onEnter();
        if (_transitionFinished) {
            child->onEnterTransitionDone();
        }
    }
    if (_cascadeColorEnabled) {
        updateCascadeColor();
    }
    if (_cascadeOpacityEnabled) {
        updateCascadeOpacity();
    }
}

// Returns the first match in list order, and that order can change when the children are sorted,
// so duplicate tags give no fixed answer.
Node* Node::childByTag(int tag) const {
    for (Node* child : _children) {
        if (child != nullptr && child->_tag == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::childByName(std::string_view name) const {
    const std::uint32_t hash = nodeNameHash(name);
    for (Node* child : _children) {
        // The hash rejects nearly all other names with one integer comparison; the string
        // comparison then rules out names that merely share the hash.
        if (child->_nameHash == hash && child->_name == name) {
            return child;
        }
    }
    return nullptr;
}

namespace {

struct ChildSearch {
    const std::function<bool(Node*)>& callback;
    bool failed = false;

    // One level of the pattern: the part before the first '/' is matched against the
    // children's names, the rest below each matching child. Returns true to stop.
    bool searchLevel(const Node& node, std::string_view pattern) {
        // The split happens before the expression is compiled, so a '/' cannot be part of an
        // expression. For "a/b.*", part is "a" and rest is "b.*", which is tried below each child
        // named "a".
        const std::size_t slash = pattern.find('/');
        const std::string part(pattern.substr(0, slash));
        const std::string_view rest =
            slash == std::string_view::npos ? std::string_view() : pattern.substr(slash + 1);
        std::regex expression;
        try {
            expression.assign(part, std::regex::ECMAScript);
        } catch (const std::regex_error& error) {
            writeLog("Node::enumerateChildren: \"%s\" is not a valid expression (%s); nothing matches",
                     part.c_str(), error.what());
            failed = true;
            // Returning true ends the whole walk, so a recursive search logs the bad expression
            // once instead of once per node.
            return true;
        }
        for (Node* child : node.children()) {
            // regex_match has to cover the entire name: "item" does not match "item2", but
            // "item.*" does.
            if (!std::regex_match(child->name(), expression)) {
                continue;
            }
            if (slash != std::string_view::npos) {
                if (searchLevel(*child, rest)) {
                    return true;
                }
            } else if (callback(child)) {
                return true;
            }
        }
        return false;
    }

    // Tries the whole pattern at this node first and then at each child, so matches near the start
    // are reported before deeper ones within a branch. A true from any level is passed straight up
    // and stops everything.
    bool searchRecursively(const Node& node, std::string_view pattern) {
        if (searchLevel(node, pattern)) {
            return true;
        }
        for (const Node* child : node.children()) {
            if (searchRecursively(*child, pattern)) {
                return true;
            }
        }
        return false;
    }
};

}  // namespace

void Node::enumerateChildren(const std::string& pattern, const std::function<bool(Node*)>& callback) const {
    std::string_view search = pattern;
    // The length tests demand something besides the marker, so a bare double slash is handled as
    // an ordinary pattern. With both markers around "a", the first is stripped here and "/.."
    // below, leaving "a" to be searched recursively from the parent.
    const bool recursive = search.size() > 2 && search.starts_with("//");
    if (recursive) {
        search.remove_prefix(2);
    }
    const bool fromParent = search.size() > 3 && search.ends_with("/..");
    if (fromParent) {
        search.remove_suffix(3);
    }
    const Node* start = fromParent ? _parent : this;
    // Starting from the parent of a root finds nothing, and the expression is not even compiled.
    if (start == nullptr) {
        return;
    }
    ChildSearch walk{callback};
    if (recursive) {
        walk.searchRecursively(*start, search);
    } else {
        walk.searchLevel(*start, search);
    }
}

void Node::setParent(Node* parent) {
    _parent = parent;
    markPlacementChanged();
}

void Node::removeFromParent() { removeFromParent(true); }

void Node::removeFromParent(bool cleanup) {
    if (_parent != nullptr) {
        _parent->removeChild(this, cleanup);
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (_children.empty()) {
        return;
    }
    const std::size_t index = _children.indexOf(child);
    // indexOf reports a missing child as size(), so removing a node that is not in this list does
    // nothing and runs no hooks.
    if (index != _children.size()) {
        detachChild(child, cleanup);
        // The child's exit hooks may have changed the list.
        const std::size_t current = _children.indexOf(child);
        if (current != _children.size()) {
            _children.erase(current);
        }
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = childByTag(tag)) {
        removeChild(child, cleanup);
    }
}

void Node::removeChildByName(std::string_view name, bool cleanup) {
    if (Node* child = childByName(name)) {
        removeChild(child, cleanup);
    }
}

// The hooks and cleanup run while the parent pointer is still set, so they can reach the rest of
// the tree. With cleanup false, actions and scheduled callbacks are only paused by onExit and
// resume when the node enters again.
void Node::detachChild(Node* child, bool cleanup) {
    if (_running) {
        child->onExitTransitionStarting();
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    child->setParent(nullptr);
}

void Node::removeAllChildren() { removeAllChildren(true); }

void Node::removeAllChildren(bool cleanup) {
    for (Node* child : _children) {
        detachChild(child, cleanup);
    }
    _children.clear();
}

// The child must belong to this node; that is not checked. Unlike setLocalZOrder, passing the
// current z still has an effect: the child moves behind its equals.
void Node::reorderChild(Node* child, int z) {
    _reorderChildDirty = true;
    markDrawingChanged();
    child->_orderOfArrival = ++orderOfArrivalCounter;
    child->storeLocalZOrder(z);
}

// Sorting waits until it is needed, so many insertions between two visits cost one sort. Until
// then the list holds new children at its end, whatever their z.
void Node::sortAllChildren() {
    if (!_reorderChildDirty) {
        return;
    }
    // std::sort does not preserve the order of equal elements, so arrival has to break ties. Pairs
    // of z and arrival (1,7), (0,9), (1,5) come out as (0,9), (1,5), (1,7).
    std::sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        return a->_localZOrder < b->_localZOrder ||
               (a->_localZOrder == b->_localZOrder && a->_orderOfArrival < b->_orderOfArrival);
    });
    _reorderChildDirty = false;
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->setDirtyForNode(this);
    }
}

void Node::setName(const std::string& name) {
    _name = name;
    _nameHash = nodeNameHash(name);
}

void Node::setUserObject(Ref* object) {
    // Retaining before releasing matters when the same object is set again: the other order could
    // destroy it in between.
    if (object != nullptr) {
        object->retain();
    }
    if (_userObject != nullptr) {
        _userObject->release();
    }
    _userObject = object;
}

// _running turns true last. A child added by the callback is therefore not entered by insertChild
// but by the loop here, and so enters once.
void Node::onEnter() {
    if (onEnterCallback) {
        onEnterCallback();
    }
    _transitionFinished = false;
    for (Node* child : _children) {
        child->onEnter();
    }
    resume();
    _running = true;
}

void Node::onEnterTransitionDone() {
    if (onEnterTransitionDoneCallback) {
        onEnterTransitionDoneCallback();
    }
    _transitionFinished = true;
    for (Node* child : _children) {
        child->onEnterTransitionDone();
    }
}

void Node::onExitTransitionStarting() {
    if (onExitTransitionStartingCallback) {
        onExitTransitionStartingCallback();
    }
    for (Node* child : _children) {
        child->onExitTransitionStarting();
    }
}

void Node::onExit() {
    if (onExitCallback) {
        onExitCallback();
    }
    // The callback above still sees a running node, whereas the children leave when this node is
    // already paused and no longer running.
    pause();
    _running = false;
    for (Node* child : _children) {
        child->onExit();
    }
}

// Covers the whole subtree, unlike the destructor, and leaves the tree structure and the running
// state alone.
void Node::cleanup() {
    if (_actionManager != nullptr) {
        _actionManager->removeAllActionsFromTarget(this);
    }
    if (_scheduler != nullptr) {
        _scheduler->unscheduleAllFor(this);
    }
    for (Node* child : _children) {
        child->cleanup();
    }
}

void Node::draw(Renderer*, const Matrix4&, std::uint32_t) {}

void Node::draw() { draw(_director->renderer(), _modelViewTransform, TransformDirty); }

std::uint32_t Node::applyParentFlags(const Matrix4& parentTransform, std::uint32_t parentFlags) {
    // The position is recomputed when the parent's flags report a size change or the fraction
    // itself changed, and before the matrix below is built from it. A fraction of (0.5, 0.25) in a
    // 200 by 100 parent gives (100, 25); without a parent it gives the origin.
    if (_usesNormalizedPosition && ((parentFlags & ContentSizeDirty) != 0 || _normalizedPositionDirty)) {
        const Size parentSize = _parent != nullptr ? _parent->contentSize() : Size::ZERO;
        _position =
            Vector2D(_normalizedPosition.x * parentSize.width, _normalizedPosition.y * parentSize.height);
        markPlacementChanged();
        _normalizedPositionDirty = false;
    }
    // The matrix is refreshed even for a node this camera does not draw: its children build
    // on it.
    std::uint32_t flags = parentFlags;
    // The node's own changes are added to what came from above, and the sum goes to the children.
    // If only the content size changed, flags become 2: this matrix is rebuilt, and children
    // placed by fraction recompute their positions.
    if (_transformUpdated) {
        flags |= TransformDirty;
    }
    if (_contentSizeDirty) {
        flags |= ContentSizeDirty;
    }
    if ((flags & (TransformDirty | ContentSizeDirty)) != 0) {
        Matrix4::multiply(parentTransform, nodeToParentTransform(), _modelViewTransform);
        ++_modelViewVersion;
    }
    // Cleared only after being copied into flags; from here on the returned value is the only
    // record of the change, so the caller has to pass it on to the children.
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

void Node::visit(Renderer* renderer, const Matrix4& parentTransform, std::uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    const std::uint32_t flags = applyParentFlags(parentTransform, parentFlags);
    // A leaf's draw receives its matrix as an argument; the director's stack carries the
    // matrix only down to children, so a leaf does not pay for pushing and popping it.
    if (_children.empty()) {
        if (isVisibleToVisitingCamera()) {
            draw(renderer, _modelViewTransform, flags);
        }
        return;
    }
    _director->pushMatrix(MatrixStackKind::ModelView);
    _director->loadMatrix(MatrixStackKind::ModelView, _modelViewTransform);
    visitChildrenAndDraw(renderer, flags);
    _director->popMatrix(MatrixStackKind::ModelView);
}

// Entry for a visit without a parent's call: the top of the director's stack serves as parent
// matrix, and TransformDirty forces a rebuild because that matrix may differ from last time.
void Node::visit() {
    visit(_director->renderer(), _director->topMatrix(MatrixStackKind::ModelView), TransformDirty);
}

// Children with negative z are drawn behind this node, the others in front. With z of -2, -1, 0
// and 3, the first loop visits two and stops at index 2, this node draws, and the second loop goes
// on from there. A node the camera does not see still visits its children.
void Node::visitChildrenAndDraw(Renderer* renderer, std::uint32_t flags) {
    const bool seen = isVisibleToVisitingCamera();
    sortAllChildren();
    const std::size_t count = _children.size();
    std::size_t index = 0;
    for (; index < count; ++index) {
        Node* child = _children[index];
        if (child == nullptr || child->_localZOrder >= 0) {
            break;
        }
        child->visit(renderer, _modelViewTransform, flags);
    }
    if (seen) {
        draw(renderer, _modelViewTransform, flags);
    }
    for (; index < _children.size(); ++index) {
        _children[index]->visit(renderer, _modelViewTransform, flags);
    }
}

Scene* Node::scene() const {
    if (_parent == nullptr) {
        return nullptr;
    }
    const Node* root = _parent;
    while (root->_parent != nullptr) {
        root = root->_parent;
    }
    // The cast yields null when the topmost node is not a scene, as in a subtree that has not been
    // added to one yet.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher == _eventDispatcher) {
        return;
    }
    // The old dispatcher drops this node's listeners before its reference is given up; they are
    // not carried over to the new one. The setters for action manager and scheduler follow the
    // same order.
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->removeListenersForNode(this, false);
    }
    retainService(dispatcher);
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->release();
    }
    _eventDispatcher = dispatcher;
}

void Node::setActionManager(ActionManager* manager) {
    if (manager == _actionManager) {
        return;
    }
    if (_actionManager != nullptr) {
        _actionManager->removeAllActionsFromTarget(this);
    }
    retainService(manager);
    if (_actionManager != nullptr) {
        _actionManager->release();
    }
    _actionManager = manager;
}

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == _scheduler) {
        return;
    }
    if (_scheduler != nullptr) {
        _scheduler->unscheduleAllFor(this);
    }
    retainService(scheduler);
    if (_scheduler != nullptr) {
        _scheduler->release();
    }
    _scheduler = scheduler;
}

Action* Node::runAction(Action* action) {
    if (_actionManager != nullptr) {
        // An action started before the node enters is added paused, and resume() in onEnter sets
        // it going. Without a manager the action is returned but never run.
        _actionManager->addAction(action, this, !_running);
    }
    return action;
}

void Node::stopAllActions() {
    if (_actionManager != nullptr) {
        _actionManager->removeAllActionsFromTarget(this);
    }
}

void Node::stopAction(Action* action) {
    if (_actionManager != nullptr) {
        // Only the action is passed on, so nothing here checks that it belongs to this node.
        _actionManager->removeAction(action);
    }
}

void Node::stopActionByTag(int tag) {
    if (_actionManager != nullptr) {
        _actionManager->removeActionByTag(tag, this);
    }
}

Action* Node::actionByTag(int tag) {
    return _actionManager != nullptr ? _actionManager->actionByTag(tag, this) : nullptr;
}

std::size_t Node::numberOfRunningActions() const {
    return _actionManager != nullptr ? _actionManager->numberOfRunningActionsInTarget(this) : 0;
}

void Node::scheduleUpdate(int priority) {
    if (_scheduler != nullptr) {
        // The lambda holds a bare pointer to this node, so it must be unscheduled before the node
        // dies; the destructor does that through unscheduleAllFor.
        _scheduler->scheduleEveryFrame([this](float dt) { update(dt); }, this, priority, !_running);
    }
}

void Node::unscheduleUpdate() {
    if (_scheduler != nullptr) {
        _scheduler->unscheduleEveryFrame(this);
    }
}

// Affects this node alone; onExit reaches the subtree by calling each child's own onExit.
void Node::pause() {
    if (_scheduler != nullptr) {
        _scheduler->pauseTarget(this);
    }
    if (_actionManager != nullptr) {
        _actionManager->pauseTarget(this);
    }
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->pauseListenersForNode(this, false);
    }
}

void Node::resume() {
    if (_scheduler != nullptr) {
        _scheduler->resumeTarget(this);
    }
    if (_actionManager != nullptr) {
        _actionManager->resumeTarget(this);
    }
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->resumeListenersForNode(this, false);
    }
}

void Node::update(float) {}

void Node::updateTransform() {
    for (Node* child : _children) {
        child->updateTransform();
    }
}

// The mask is copied down once. Children added later keep their own, since insertChild does not
// touch it.
void Node::setCameraMask(std::uint16_t mask, bool applyToChildren) {
    _cameraMask = mask;
    if (applyToChildren) {
        for (Node* child : _children) {
            child->setCameraMask(mask, true);
        }
    }
}

bool Node::isVisibleToVisitingCamera() const {
    const Camera* camera = Camera::visitingCamera();
    // Outside a camera's pass everything counts as visible. Otherwise one shared bit is enough:
    // the default mask 1 misses a camera with flag 2, while mask 3 is seen by it.
    return camera == nullptr || (_cameraMask & camera->cameraFlag()) != 0;
}

void Node::setProgramState(backend::ProgramState* programState) {
    // This early return is needed for correctness: the old state is released before the new one is
    // retained, which could destroy a state set twice.
    if (programState == _programState) {
        return;
    }
    if (_programState != nullptr) {
        _programState->release();
    }
    _programState = programState;
    if (_programState != nullptr) {
        _programState->retain();
    }
}

}  // namespace engine
