#include "engine/2d/Node.h"

#include <algorithm>

#include "engine/2d/Camera.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Scheduler.h"

namespace engine {

namespace {

// Every insertion and reorder takes a fresh, larger value, so siblings of equal local z-order
// keep the order in which they arrived.
std::uint32_t orderOfArrivalCounter = 0;

constexpr std::size_t kFirstChildrenCapacity = 4;

}  // namespace

std::uint32_t nodeNameHash(std::string_view name) {
    std::uint32_t hash = 0x811C9DC5u;
    for (const char byte : name) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
    }
    return hash;
}

Node* Node::create() {
    auto* node = new Node();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

Node::Node() : _director(Director::instance()) {
    _scheduler = _director->scheduler();
    if (_scheduler != nullptr) {
        _scheduler->retain();
    }
    _eventDispatcher = _director->eventDispatcher();
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->retain();
    }
}

Node::~Node() {
    for (Node* child : _children) {
        child->_parent = nullptr;
    }
    if (_scheduler != nullptr) {
        _scheduler->unscheduleAllFor(this);
        _scheduler->release();
    }
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->removeListenersForNode(this, false);
        _eventDispatcher->release();
    }
}

std::string Node::description() const { return "<Node | Tag = " + std::to_string(_tag) + ">"; }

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
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->setDirtyForNode(this);
    }
}

void Node::setContentSize(const Size& size) {
    if (size.equals(_contentSize)) {
        return;
    }
    _contentSize = size;
    _contentSizeDirty = true;
}

void Node::setVisible(bool visible) {
    if (visible == _visible) {
        return;
    }
    _visible = visible;
    if (visible) {
        _transformUpdated = true;
    }
}

void Node::addChild(Node* child, int z, const std::string& name) { insertChild(child, z, 0, name, false); }

void Node::addChild(Node* child, int z, int tag) { insertChild(child, z, tag, std::string(), true); }

void Node::addChild(Node* child, int z) { addChild(child, z, child->name()); }

void Node::addChild(Node* child) { addChild(child, child->localZOrder(), child->name()); }

void Node::insertChild(Node* child, int z, int tag, const std::string& name, bool setTag) {
    if (_children.empty() && _children.capacity() < kFirstChildrenCapacity) {
        _children.reserve(kFirstChildrenCapacity);
    }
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
    if (_running) {
        child->onEnter();
        if (_transitionFinished) {
            child->onEnterTransitionDone();
        }
    }
}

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
        if (child->_nameHash == hash && child->_name == name) {
            return child;
        }
    }
    return nullptr;
}

void Node::setParent(Node* parent) {
    _parent = parent;
    _transformUpdated = true;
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
    if (index != _children.size()) {
        detachChild(child, cleanup);
        _children.erase(index);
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

void Node::reorderChild(Node* child, int z) {
    _reorderChildDirty = true;
    child->_orderOfArrival = ++orderOfArrivalCounter;
    child->storeLocalZOrder(z);
}

void Node::sortAllChildren() {
    if (!_reorderChildDirty) {
        return;
    }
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
    pause();
    _running = false;
    for (Node* child : _children) {
        child->onExit();
    }
}

void Node::cleanup() {
    if (_scheduler != nullptr) {
        _scheduler->unscheduleAllFor(this);
    }
    for (Node* child : _children) {
        child->cleanup();
    }
}

void Node::draw(Renderer*, const Matrix4&, std::uint32_t) {}

std::uint32_t Node::applyParentFlags(const Matrix4& parentTransform, std::uint32_t parentFlags) {
    if (!isVisibleToVisitingCamera()) {
        return parentFlags;
    }
    std::uint32_t flags = parentFlags;
    if (_transformUpdated) {
        flags |= TransformDirty;
    }
    if (_contentSizeDirty) {
        flags |= ContentSizeDirty;
    }
    if ((flags & (TransformDirty | ContentSizeDirty)) != 0) {
        _modelViewTransform = parentTransform;
    }
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

void Node::visit(Renderer* renderer, const Matrix4& parentTransform, std::uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    const std::uint32_t flags = applyParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(MatrixStackKind::ModelView);
    _director->loadMatrix(MatrixStackKind::ModelView, _modelViewTransform);
    visitChildrenAndDraw(renderer, flags);
    _director->popMatrix(MatrixStackKind::ModelView);
}

void Node::visitChildrenAndDraw(Renderer* renderer, std::uint32_t flags) {
    const bool seen = isVisibleToVisitingCamera();
    if (_children.empty()) {
        if (seen) {
            draw(renderer, _modelViewTransform, flags);
        }
        return;
    }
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
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher == _eventDispatcher) {
        return;
    }
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->removeListenersForNode(this, false);
    }
    if (dispatcher != nullptr) {
        dispatcher->retain();
    }
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->release();
    }
    _eventDispatcher = dispatcher;
}

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == _scheduler) {
        return;
    }
    if (_scheduler != nullptr) {
        _scheduler->unscheduleAllFor(this);
    }
    if (scheduler != nullptr) {
        scheduler->retain();
    }
    if (_scheduler != nullptr) {
        _scheduler->release();
    }
    _scheduler = scheduler;
}

void Node::pause() {
    if (_scheduler != nullptr) {
        _scheduler->pauseTarget(this);
    }
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->pauseListenersForNode(this, false);
    }
}

void Node::resume() {
    if (_scheduler != nullptr) {
        _scheduler->resumeTarget(this);
    }
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->resumeListenersForNode(this, false);
    }
}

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
    return camera == nullptr || (_cameraMask & camera->cameraFlag()) != 0;
}

}  // namespace engine
