/*
 * Keeps listeners in groups by listener id and calls them in order: negative fixed priorities,
 * scene-graph listeners from the topmost node down, then positive fixed priorities. dispatchEvent
 * turns dirty nodes into dirty flags, sorts the groups concerned, runs the handlers and then
 * applies the changes they asked for. While _dispatchDepth is above zero the lists may be under
 * iteration, so additions wait in _toAdd, and removed listeners stay in place, marked unregistered
 * and noted in _toRemove. updateListeners settles both at the end of the outermost dispatch. A
 * listener's place in a group or in _toAdd carries one reference.
 */
#include "engine/base/EventDispatcher.h"

#include <algorithm>
#include <utility>

#include "engine/2d/Camera.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventListenerCustom.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/base/EventTouch.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {

// Starting capacity for the pending lists, not a limit: a 51st entry makes the vector grow.
constexpr std::size_t kPendingCapacity = 50;
constexpr std::size_t kGroupListCapacity = 100;

// Keeps the dispatch depth right on every way out of a dispatch.
class DepthGuard {
public:
    // Depth 0 means no dispatch is running and lists can be edited in place. A handler that
    // dispatches another event raises the depth to 2, which tells updateListeners to leave the
    // lists to the outer dispatch.
    explicit DepthGuard(int& depth) : _depth(depth) { ++_depth; }
    ~DepthGuard() { --_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& _depth;
};

// Gives the index where delivery switches from the listeners called before the scene graph to
// those called after it. The count is meaningful on a sorted list only: priorities -5, -1, 3 give
// 2, but 3, -5, -1 give 0 until sortFixedListeners has run.
std::size_t leadingNegativeCount(const std::vector<EventListener*>& listeners) {
    const auto firstNonNegative = std::find_if(
        listeners.begin(), listeners.end(), [](const EventListener* l) { return l->fixedPriority() >= 0; });
    return static_cast<std::size_t>(firstNonNegative - listeners.begin());
}

void appendReserved(std::vector<EventListener*>& list, EventListener* listener) {
    if (list.empty()) {
        list.reserve(kGroupListCapacity);
    }
    list.push_back(listener);
}

bool contains(const std::vector<EventListener*>& list, const EventListener* listener) {
    return std::find(list.begin(), list.end(), listener) != list.end();
}

}  // namespace

EventDispatcher::EventDispatcher() {
    _toAdd.reserve(kPendingCapacity);
    _toRemove.reserve(kPendingCapacity);
    // Groups under these ids, and pending listeners with them, survive removeAllListeners.
    _internalCustomIds = {"event_come_to_foreground", "event_come_to_background", "event_renderer_recreated"};
}

EventDispatcher::~EventDispatcher() {
    // Gathers the references held by the groups and by _toAdd. _toRemove adds nothing, because its
    // entries still stand in a group list and share that reference.
    std::vector<EventListener*> owned;
    for (auto& [id, group] : _listenerGroups) {
        owned.insert(owned.end(), group->fixedListeners.begin(), group->fixedListeners.end());
        owned.insert(owned.end(), group->sceneGraphListeners.begin(), group->sceneGraphListeners.end());
    }
    owned.insert(owned.end(), _toAdd.begin(), _toAdd.end());
    _listenerGroups.clear();
    _toAdd.clear();
    _toRemove.clear();
    _nodeListeners.clear();
    // The containers are already empty when the references go, so none of them points to a freed
    // listener. A listener kept alive elsewhere is left unregistered and without a node, ready to
    // be added to another dispatcher.
    for (EventListener* listener : owned) {
        listener->_registered = false;
        listener->_node = nullptr;
        listener->release();
    }
}

std::string EventDispatcher::listenerIdFor(const Event& event) {
    switch (event.type()) {
        case EventType::Keyboard:
            return "__engine_keyboard";
        case EventType::Acceleration:
            return "__engine_acceleration";
        case EventType::Mouse:
            return "__engine_mouse";
        case EventType::Focus:
            return "__engine_focus_event";
        case EventType::GameController:
            return "__engine_controller";
        case EventType::Custom:
            // The cast relies on the type Custom being used for EventCustom objects only. The
            // event's name itself serves as the listener id.
            return static_cast<const EventCustom&>(event).eventName();
        // Touch events have no single id: dispatchTouchEvent and updateListeners look up the
        // one-by-one and all-at-once groups themselves.
        case EventType::Touch:
            break;
    }
    return std::string();
}

bool EventDispatcher::isEligible(const EventListener* listener) {
    // The registered flag makes a removal take effect at once during a dispatch, although the
    // listener is still in the list.
    return listener->_enabled && !listener->_paused && listener->_registered;
}

Scene* EventDispatcher::runningScene() const { return _runningSceneSource ? _runningSceneSource() : nullptr; }

// The pointer holds only while the group exists. Groups are erased outside a dispatch or when the
// outermost one settles its changes, so a dispatch can keep the pointer while its handlers run.
EventDispatcher::ListenerGroup* EventDispatcher::findGroup(const std::string& listenerId) const {
    const auto found = _listenerGroups.find(listenerId);
    return found == _listenerGroups.end() ? nullptr : found->second.get();
}

bool EventDispatcher::addListenerForNode(EventListener* listener, Node* node) {
    if (listener == nullptr || !listener->checkAvailable()) {
        return false;
    }
    if (node == nullptr) {
        writeLog("EventDispatcher::addListenerForNode: no node given for the scene-graph listener \"%s\"",
                 listener->listenerId().c_str());
        return false;
    }
    if (listener->_registered) {
        writeLog("EventDispatcher::addListenerForNode: the listener \"%s\" is already registered",
                 listener->listenerId().c_str());
        return false;
    }
    listener->_node = node;
    // Priority 0 is what marks a scene-graph listener: forceAddListener chooses the list by it,
    // which is why addListenerWithPriority refuses 0.
    listener->_fixedPriority = 0;
    listener->_registered = true;
    return addListener(listener);
}

bool EventDispatcher::addListenerWithPriority(EventListener* listener, int priority) {
    if (listener == nullptr || !listener->checkAvailable()) {
        return false;
    }
    if (priority == 0) {
        writeLog(
            "EventDispatcher::addListenerWithPriority: priority 0 is reserved for scene-graph "
            "listeners; the listener \"%s\" is not added",
            listener->listenerId().c_str());
        return false;
    }
    if (listener->_registered) {
        writeLog("EventDispatcher::addListenerWithPriority: the listener \"%s\" is already registered",
                 listener->listenerId().c_str());
        return false;
    }
    listener->_node = nullptr;
    listener->_fixedPriority = priority;
    listener->_registered = true;
    // A listener formerly bound to a node may still be paused. Without a node,
    // resumeListenersForNode could not reach it, so the flag is cleared here.
    listener->_paused = false;
    return addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomListener(const std::string& eventName,
                                                        std::function<void(EventCustom*)> callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, std::move(callback));
    // Priority 1 places the callback after all scene-graph listeners of the same id.
    return addListenerWithPriority(listener, 1) ? listener : nullptr;
}

bool EventDispatcher::addListener(EventListener* listener) {
    // This one reference covers the listener's whole stay. It passes from _toAdd to the group list
    // without another retain and is released on removal.
    listener->retain();
    // A listener added by a handler joins its group only when the outermost dispatch ends, so it
    // does not hear the event being delivered.
    if (_dispatchDepth > 0) {
        _toAdd.push_back(listener);
    } else {
        forceAddListener(listener);
    }
    return true;
}

void EventDispatcher::forceAddListener(EventListener* listener) {
    // The lookup creates an empty slot for an id not met before, so the group has to be made
    // before it is used.
    auto& slot = _listenerGroups[listener->_listenerId];
    if (!slot) {
        slot = std::make_unique<ListenerGroup>();
    }
    if (listener->_fixedPriority != 0) {
        appendReserved(slot->fixedListeners, listener);
        _dirtyFlags[listener->_listenerId] |= FixedPriorityDirty;
        return;
    }
    appendReserved(slot->sceneGraphListeners, listener);
    _dirtyFlags[listener->_listenerId] |= SceneGraphPriorityDirty;
    associateNode(listener->_node, listener);
    // Listeners on a node that is not running start paused and stay silent until
    // resumeListenersForNode clears the flag.
    if (!listener->_node->isRunning()) {
        listener->_paused = true;
    }
}

void EventDispatcher::associateNode(Node* node, EventListener* listener) {
    _nodeListeners[node].push_back(listener);
}

void EventDispatcher::dissociateNode(EventListener* listener) {
    // Clearing the pointer first makes a second call return early, and deliverByCamera skips a
    // listener whose node is null.
    Node* node = std::exchange(listener->_node, nullptr);
    if (node == nullptr) {
        return;
    }
    const auto found = _nodeListeners.find(node);
    if (found == _nodeListeners.end()) {
        return;
    }
    auto& list = found->second;
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
    // No empty list stays behind, so a node's presence in _nodeListeners means that it has
    // listeners. rankNodes and setDirtyForNode rely on this.
    if (list.empty()) {
        _nodeListeners.erase(found);
    }
}

void EventDispatcher::removeListener(EventListener* listener) {
    // A listener already waiting in _toRemove is left alone, otherwise its one list reference
    // would be released twice.
    if (listener == nullptr || contains(_toRemove, listener)) {
        return;
    }
    const std::string id = listener->_listenerId;
    if (ListenerGroup* group = findGroup(id)) {
        // Outside a dispatch the entry and its reference go at once. During one the entry stays,
        // since erasing it would shift the indices of a running delivery loop; the listener is
        // only switched off and noted for cleanToRemove.
        auto takeOut = [&](std::vector<EventListener*>& list, DirtyFlag flag) {
            const auto found = std::find(list.begin(), list.end(), listener);
            if (found == list.end()) {
                return false;
            }
            listener->_registered = false;
            dissociateNode(listener);
            if (_dispatchDepth == 0) {
                list.erase(found);
                listener->release();
            } else {
                _toRemove.push_back(listener);
            }
            _dirtyFlags[id] |= flag;
            return true;
        };
        // The list may hold the last reference, and the listener is still used once it has
        // left the list: it stays alive until the removal is over.
        listener->retain();
        const bool found = takeOut(group->sceneGraphListeners, SceneGraphPriorityDirty) ||
                           takeOut(group->fixedListeners, FixedPriorityDirty);
        if (found) {
            // Erasing a negative priority moves the boundary. With -2, -1, 4 the index is 2; once
            // -2 is gone it must be 1, or the listener with 4 would run before the scene graph.
            group->firstNonNegativeIndex = leadingNegativeCount(group->fixedListeners);
            // Can hold only outside a dispatch, because during one the removed listener still
            // fills its list.
            if (group->empty()) {
                _dirtyFlags.erase(id);
                _listenerGroups.erase(id);
            }
        }
        listener->release();
        if (found) {
            return;
        }
    }
    // In no group, the listener can still be waiting to be added. No loop walks _toAdd while
    // handlers run, so it is taken out directly at any depth.
    const auto pending = std::find(_toAdd.begin(), _toAdd.end(), listener);
    if (pending != _toAdd.end()) {
        _toAdd.erase(pending);
        listener->_registered = false;
        listener->_node = nullptr;
        listener->release();
    }
}

void EventDispatcher::removeListenersForId(const std::string& listenerId) {
    if (ListenerGroup* group = findGroup(listenerId)) {
        auto unregister = [&](std::vector<EventListener*>& list) {
            // References are released only after the list is cleared, so the list never holds a
            // freed listener.
            std::vector<EventListener*> released;
            for (EventListener* listener : list) {
                listener->_registered = false;
                dissociateNode(listener);
                if (_dispatchDepth == 0) {
                    released.push_back(listener);
                } else if (!contains(_toRemove, listener)) {
                    _toRemove.push_back(listener);
                }
            }
            if (_dispatchDepth == 0) {
                list.clear();
            }
            for (EventListener* listener : released) {
                listener->release();
            }
        };
        unregister(group->sceneGraphListeners);
        unregister(group->fixedListeners);
        _dirtyFlags.erase(listenerId);
        // During a dispatch the group itself must stay, because delivery loops further up the
        // stack hold references to its lists.
        if (_dispatchDepth == 0) {
            _listenerGroups.erase(listenerId);
        }
    }
    removeFromToAdd([&listenerId](EventListener* listener) { return listener->_listenerId == listenerId; });
}

void EventDispatcher::removeFromToAdd(const std::function<bool(EventListener*)>& matches) {
    std::vector<EventListener*> removed;
    // The stable partition keeps the waiting listeners in the order they were added. Later stable
    // sorts preserve that order among listeners of equal priority.
    auto kept = std::stable_partition(_toAdd.begin(), _toAdd.end(),
                                      [&matches](EventListener* listener) { return !matches(listener); });
    removed.assign(kept, _toAdd.end());
    _toAdd.erase(kept, _toAdd.end());
    for (EventListener* listener : removed) {
        listener->_registered = false;
        listener->_node = nullptr;
        listener->release();
    }
}

void EventDispatcher::removeAllListeners() {
    bool metInternalId = false;
    // The ids are copied first, because removeListenersForId erases groups and would invalidate an
    // iterator over the map.
    std::vector<std::string> ids;
    for (const auto& [id, group] : _listenerGroups) {
        if (_internalCustomIds.contains(id)) {
            metInternalId = true;
        } else {
            ids.push_back(id);
        }
    }
    for (const std::string& id : ids) {
        removeListenersForId(id);
    }
    removeFromToAdd(
        [this](EventListener* listener) { return !_internalCustomIds.contains(listener->_listenerId); });
    if (_dispatchDepth == 0 && !metInternalId) {
        _listenerGroups.clear();
    }
}

void EventDispatcher::removeListenersForNode(Node* node, bool recursive) {
    // Drops the node from the containers that use its pointer as a key, so that markDirtyNodes and
    // the ranking do not keep it.
    _nodePriority.erase(node);
    _dirtyNodes.erase(node);
    const auto found = _nodeListeners.find(node);
    if (found != _nodeListeners.end()) {
        // Works on a copy: removeListener shortens the original list through dissociateNode and
        // erases the map entry with its last listener.
        const std::vector<EventListener*> listeners = found->second;
        for (EventListener* listener : listeners) {
            removeListener(listener);
        }
    }
    // Listeners still waiting in _toAdd are not in _nodeListeners yet, so they are matched by
    // their node pointer.
    removeFromToAdd([node](EventListener* listener) { return listener->_node == node; });
    if (recursive) {
        for (Node* child : node->children()) {
            removeListenersForNode(child, true);
        }
    }
}

void EventDispatcher::pauseListenersForNode(Node* node, bool recursive) {
    setPausedForNode(node, true, recursive);
}

void EventDispatcher::resumeListenersForNode(Node* node, bool recursive) {
    setPausedForNode(node, false, recursive);
    // Marks the whole subtree for sorting even when only the node itself is resumed.
    setDirtyForNode(node);
}

void EventDispatcher::setPausedForNode(Node* node, bool paused, bool recursive) {
    const auto found = _nodeListeners.find(node);
    if (found != _nodeListeners.end()) {
        for (EventListener* listener : found->second) {
            listener->_paused = paused;
        }
    }
    // A listener added during the current dispatch is not linked to its node yet. Without this
    // loop it would miss the pause or resume.
    for (EventListener* listener : _toAdd) {
        if (listener->_node == node) {
            listener->_paused = paused;
        }
    }
    if (recursive) {
        for (Node* child : node->children()) {
            setPausedForNode(child, paused, true);
        }
    }
}

void EventDispatcher::setDirtyForNode(Node* node) {
    if (_nodeListeners.contains(node)) {
        _dirtyNodes.insert(node);
    }
    for (Node* child : node->children()) {
        setDirtyForNode(child);
    }
}

// Changes to nodes are only collected until the next dispatch. Here each one becomes a sort flag
// for the ids its listeners use, so groups with no listener on those nodes are not sorted again.
void EventDispatcher::markDirtyNodes() {
    for (Node* node : _dirtyNodes) {
        const auto found = _nodeListeners.find(node);
        if (found == _nodeListeners.end()) {
            continue;
        }
        for (EventListener* listener : found->second) {
            _dirtyFlags[listener->_listenerId] |= SceneGraphPriorityDirty;
        }
    }
    _dirtyNodes.clear();
}

void EventDispatcher::sortListeners(const std::string& listenerId) {
    const auto found = _dirtyFlags.find(listenerId);
    if (found == _dirtyFlags.end() || found->second == 0) {
        return;
    }
    // The flags are cleared before sorting, so one change costs one sort.
    const std::uint8_t flags = std::exchange(found->second, 0);
    ListenerGroup* group = findGroup(listenerId);
    if (group == nullptr) {
        return;
    }
    if ((flags & FixedPriorityDirty) != 0) {
        sortFixedListeners(*group);
    }
    if ((flags & SceneGraphPriorityDirty) != 0) {
        if (Scene* scene = runningScene()) {
            sortSceneGraphListeners(*group, scene);
        } else {
            // Without a running scene there is no tree to rank, so the flag is set again and a
            // later dispatch does the sorting.
            _dirtyFlags[listenerId] |= SceneGraphPriorityDirty;
        }
    }
}

void EventDispatcher::sortFixedListeners(ListenerGroup& group) {
    std::stable_sort(
        group.fixedListeners.begin(), group.fixedListeners.end(),
        [](const EventListener* a, const EventListener* b) { return a->_fixedPriority < b->_fixedPriority; });
    group.firstNonNegativeIndex = leadingNegativeCount(group.fixedListeners);
}

void EventDispatcher::sortSceneGraphListeners(ListenerGroup& group, Node* root) {
    if (group.sceneGraphListeners.empty()) {
        return;
    }
    _nodePriorityCounter = 0;
    _nodePriority.clear();
    // Ranks the whole scene anew, since a node's place depends on its siblings and ancestors.
    rankNodes(root, true);
    auto priorityOf = [this](const EventListener* listener) {
        const auto found = _nodePriority.find(listener->_node);
        // A node outside the running scene has no rank and counts as 0. Real ranks start at 1, so
        // its listeners come last.
        return found == _nodePriority.end() ? 0 : found->second;
    };
    std::stable_sort(group.sceneGraphListeners.begin(), group.sceneGraphListeners.end(),
                     [&priorityOf](const EventListener* a, const EventListener* b) {
                         // The highest rank was drawn last and lies on top, so it is called first.
                         // If A and B share global z 0 with A drawn first, and C has global z 1,
                         // the ranks are 1, 2 and 3 and the order is C, B, A.
                         return priorityOf(a) > priorityOf(b);
                     });
}

// Ranks by global z-order first and by drawing order (children with negative local z-order,
// the node, the other children) within one global z-order.
void EventDispatcher::rankNodes(Node* node, bool isRoot) {
    // The walk stops its first loop at the first child with local z-order 0 or more, so the
    // children must be in order beforehand.
    node->sortAllChildren();
    const RefVector<Node>& children = node->children();
    const bool hasListeners = _nodeListeners.contains(node);
    std::size_t index = 0;
    if (!children.empty()) {
        for (; index < children.size(); ++index) {
            Node* child = children[index];
            if (child == nullptr || child->localZOrder() >= 0) {
                break;
            }
            rankNodes(child, false);
        }
    }
    if (hasListeners) {
        _nodesByGlobalZ[node->globalZOrder()].push_back(node);
    }
    for (; index < children.size(); ++index) {
        if (Node* child = children[index]) {
            rankNodes(child, false);
        }
    }
    // Deeper calls only collect nodes. Ranks can be given out only once the root has seen the
    // whole tree, because a late node may have the lowest global z-order.
    if (!isRoot) {
        return;
    }
    std::vector<float> globalZOrders;
    globalZOrders.reserve(_nodesByGlobalZ.size());
    for (const auto& [z, nodes] : _nodesByGlobalZ) {
        globalZOrders.push_back(z);
    }
    std::stable_sort(globalZOrders.begin(), globalZOrders.end());
    for (const float z : globalZOrders) {
        for (Node* ranked : _nodesByGlobalZ[z]) {
            _nodePriority[ranked] = ++_nodePriorityCounter;
        }
    }
    // The buckets are members shared by the recursive calls and must be empty for the next
    // ranking.
    _nodesByGlobalZ.clear();
}

void EventDispatcher::deliverInOrder(ListenerGroup& group, const Handler& handler) {
    std::vector<EventListener*>& fixed = group.fixedListeners;
    const std::size_t firstNonNegative = group.firstNonNegativeIndex;
    std::size_t index = 0;
    // A handler that returns true ends the delivery for all later listeners, including those in
    // the other loops. The index is kept, so the last loop goes on where this one stopped.
    for (; index < firstNonNegative && index < fixed.size(); ++index) {
        if (isEligible(fixed[index]) && handler(fixed[index])) {
            return;
        }
    }
    std::vector<EventListener*>& sceneGraph = group.sceneGraphListeners;
    for (std::size_t k = 0; k < sceneGraph.size(); ++k) {
        if (isEligible(sceneGraph[k]) && handler(sceneGraph[k])) {
            return;
        }
    }
    for (; index < fixed.size(); ++index) {
        if (isEligible(fixed[index]) && handler(fixed[index])) {
            return;
        }
    }
}

void EventDispatcher::deliverByCamera(ListenerGroup& group, const Handler& handler) {
    std::vector<EventListener*>& fixed = group.fixedListeners;
    const std::size_t firstNonNegative = group.firstNonNegativeIndex;
    std::size_t index = 0;
    for (; index < firstNonNegative && index < fixed.size(); ++index) {
        if (isEligible(fixed[index]) && handler(fixed[index])) {
            return;
        }
    }
    Scene* scene = runningScene();
    if (scene != nullptr && !group.sceneGraphListeners.empty()) {
        // A snapshot of the listeners eligible now. Each is checked again before its call, because
        // an earlier handler may have paused, disabled or removed it.
        std::vector<EventListener*> offered;
        for (EventListener* listener : group.sceneGraphListeners) {
            if (isEligible(listener)) {
                offered.push_back(listener);
            }
        }
        // Handlers may take cameras out of the scene: the list is read afresh at every step and
        // a camera's flag is copied before any handler runs.
        const std::vector<Camera*>& cameras = scene->cameras();
        bool stopped = false;
        // Goes from the last camera to the first. If a handler at index 2 leaves only one camera,
        // index 1 is skipped by the size check and index 0 is still visited.
        for (std::size_t c = cameras.size(); c-- > 0 && !stopped;) {
            if (c >= cameras.size() || !cameras[c]->isVisible()) {
                continue;
            }
            Camera* camera = cameras[c];
            const std::uint16_t cameraFlag = camera->cameraFlag();
            Camera::setVisitingCamera(camera);
            for (EventListener* listener : offered) {
                const Node* node = listener->_node;
                // The node must share a bit with the camera: mask 3 and flag 2 give 2 and pass,
                // mask 1 and flag 2 give 0 and are skipped.
                if (!isEligible(listener) || node == nullptr || (node->cameraMask() & cameraFlag) == 0) {
                    continue;
                }
                if (handler(listener)) {
                    stopped = true;
                    break;
                }
            }
        }
        // A stop breaks out of the loops instead of returning, so that the visiting camera is
        // reset in this case too.
        Camera::setVisitingCamera(nullptr);
        if (stopped) {
            return;
        }
    }
    for (; index < fixed.size(); ++index) {
        if (isEligible(fixed[index]) && handler(fixed[index])) {
            return;
        }
    }
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!_enabled || event == nullptr) {
        return;
    }
    // Has to run before the sort in either branch, as it sets the flags that sortListeners reads.
    markDirtyNodes();
    DepthGuard depth(_dispatchDepth);
    if (event->type() == EventType::Touch) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }
    dispatchNonTouchEvent(event, listenerIdFor(*event));
}

void EventDispatcher::dispatchNonTouchEvent(Event* event, const std::string& listenerId) {
    sortListeners(listenerId);
    if (ListenerGroup* group = findGroup(listenerId)) {
        const Handler handler = [event](EventListener* listener) {
            event->setCurrentTarget(listener->_node);
            if (listener->_onEvent) {
                listener->_onEvent(event);
            }
            // The stop flag is read after the callback, so the listener that stops an event is the
            // last to hear it.
            return event->isStopped();
        };
        if (event->type() == EventType::Mouse) {
            deliverByCamera(*group, handler);
        } else {
            deliverInOrder(*group, handler);
        }
    }
    updateListeners(*event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    auto* event = new EventCustom(eventName);
    event->setUserData(userData);
    dispatchEvent(event);
    // Gives up the reference from new. A listener that needs the event after its callback has to
    // retain it.
    event->release();
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    const std::string oneByOneId = EventListenerTouchOneByOne::kListenerId;
    const std::string allAtOnceId = EventListenerTouchAllAtOnce::kListenerId;
    sortListeners(oneByOneId);
    sortListeners(allAtOnceId);
    ListenerGroup* oneByOne = findGroup(oneByOneId);
    ListenerGroup* allAtOnce = findGroup(allAtOnceId);
    if (oneByOne == nullptr && allAtOnce == nullptr) {
        return;
    }
    const bool needsMutableSet = oneByOne != nullptr && allAtOnce != nullptr;
    // The loop below walks this copy, while swallowed touches are taken out of mutableTouches, the
    // set that the all-at-once listeners receive.
    const std::vector<Touch*> originalTouches = event->touches();
    std::vector<Touch*> mutableTouches = originalTouches;
    const EventTouch::EventCode code = event->eventCode();

    if (oneByOne != nullptr) {
        std::size_t mutableIndex = 0;
        for (Touch* touch : originalTouches) {
            bool swallowed = false;
            const Handler handler = [&](EventListener* base) {
                if (!base->_registered || base->_listenerType != EventListener::Type::TouchOneByOne) {
                    return false;
                }
                auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
                event->setCurrentTarget(listener->_node);
                bool claimed = false;
                auto& claimedTouches = listener->claimedTouches;
                if (code == EventTouch::EventCode::Began) {
                    if (listener->onTouchBegan) {
                        claimed = listener->onTouchBegan(touch, event);
                        // The callback may have removed its own listener, and an unregistered
                        // listener must not record a claim.
                        if (claimed && listener->_registered) {
                            claimedTouches.push_back(touch);
                        }
                    }
                } else if (std::find(claimedTouches.begin(), claimedTouches.end(), touch) !=
                           claimedTouches.end()) {
                    claimed = true;
                    const auto& callback = code == EventTouch::EventCode::Moved ? listener->onTouchMoved
                                           : code == EventTouch::EventCode::Ended
                                               ? listener->onTouchEnded
                                               : listener->onTouchCancelled;
                    if (callback) {
                        callback(touch, event);
                    }
                    // An ended or cancelled touch closes the claim. The search is repeated because
                    // the callback may have changed the list.
                    if (code != EventTouch::EventCode::Moved && listener->_registered) {
                        const auto stillClaimed =
                            std::find(claimedTouches.begin(), claimedTouches.end(), touch);
                        if (stillClaimed != claimedTouches.end()) {
                            claimedTouches.erase(stillClaimed);
                        }
                    }
                }
                if (event->isStopped()) {
                    // Stopping ends the event for the remaining touches too. At the outermost
                    // depth this call can change the lists and release the listener, so the
                    // handler returns at once and deliverByCamera leaves without reading them
                    // again.
                    updateListeners(*event);
                    return true;
                }
                // Swallowing ends the delivery of this touch only; the next touch is still offered
                // to the listeners.
                if (claimed && listener->_registered && listener->isSwallowTouches()) {
                    if (needsMutableSet && mutableIndex < mutableTouches.size()) {
                        mutableTouches.erase(mutableTouches.begin() +
                                             static_cast<std::ptrdiff_t>(mutableIndex));
                        swallowed = true;
                    }
                    return true;
                }
                return false;
            };
            deliverByCamera(*oneByOne, handler);
            if (event->isStopped()) {
                return;
            }
            // The index marks the current touch in the shrinking set. With touches A, B, C and B
            // swallowed, B is erased at index 1, C moves to 1, and the index stays there for C.
            if (!swallowed) {
                ++mutableIndex;
            }
        }
    }

    // When every touch was swallowed, the all-at-once listeners are not called.
    if (allAtOnce != nullptr && !mutableTouches.empty()) {
        const Handler handler = [&](EventListener* base) {
            if (!base->_registered || base->_listenerType != EventListener::Type::TouchAllAtOnce) {
                return false;
            }
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base);
            event->setCurrentTarget(listener->_node);
            const auto& callback = code == EventTouch::EventCode::Began   ? listener->onTouchesBegan
                                   : code == EventTouch::EventCode::Moved ? listener->onTouchesMoved
                                   : code == EventTouch::EventCode::Ended ? listener->onTouchesEnded
                                                                          : listener->onTouchesCancelled;
            if (callback) {
                callback(mutableTouches, event);
            }
            if (event->isStopped()) {
                updateListeners(*event);
                return true;
            }
            return false;
        };
        deliverByCamera(*allAtOnce, handler);
        if (event->isStopped()) {
            return;
        }
    }
    updateListeners(*event);
}

void EventDispatcher::updateListeners(const Event& event) {
    // A nested dispatch must not touch the lists, as an outer loop may be walking them. Its
    // changes wait for the outermost call.
    if (_dispatchDepth > 1) {
        return;
    }
    if (event.type() == EventType::Touch) {
        // Covers the groups of the event just delivered; removals under other ids are left to
        // cleanToRemove.
        dropUnregistered(EventListenerTouchOneByOne::kListenerId);
        dropUnregistered(EventListenerTouchAllAtOnce::kListenerId);
    } else {
        dropUnregistered(listenerIdFor(event));
    }
    std::vector<EventListener*> added;
    added.swap(_toAdd);
    for (EventListener* listener : added) {
        forceAddListener(listener);
    }
    _toAdd.reserve(kPendingCapacity);
    if (!_toRemove.empty()) {
        cleanToRemove();
    }
    // Checks all groups, since handlers may have removed listeners of ids unrelated to this event.
    // The sort flags go with the group.
    for (auto it = _listenerGroups.begin(); it != _listenerGroups.end();) {
        if (it->second->empty()) {
            _dirtyFlags.erase(it->first);
            it = _listenerGroups.erase(it);
        } else {
            ++it;
        }
    }
}

void EventDispatcher::dropUnregistered(const std::string& listenerId) {
    ListenerGroup* group = findGroup(listenerId);
    if (group == nullptr) {
        return;
    }
    std::vector<EventListener*> released;
    auto prune = [&](std::vector<EventListener*>& list) {
        const auto firstGone = std::stable_partition(list.begin(), list.end(),
                                                     [](const EventListener* l) { return l->_registered; });
        released.insert(released.end(), firstGone, list.end());
        list.erase(firstGone, list.end());
    };
    prune(group->sceneGraphListeners);
    prune(group->fixedListeners);
    group->firstNonNegativeIndex = leadingNegativeCount(group->fixedListeners);
    for (EventListener* listener : released) {
        // The listener is taken off _toRemove as well, otherwise cleanToRemove would release the
        // same reference again.
        const auto pending = std::find(_toRemove.begin(), _toRemove.end(), listener);
        if (pending != _toRemove.end()) {
            _toRemove.erase(pending);
        }
        listener->release();
    }
}

void EventDispatcher::cleanToRemove() {
    std::vector<EventListener*> pending;
    pending.swap(_toRemove);
    for (EventListener* listener : pending) {
        if (ListenerGroup* group = findGroup(listener->_listenerId)) {
            auto& sceneGraph = group->sceneGraphListeners;
            auto& fixed = group->fixedListeners;
            if (const auto found = std::find(sceneGraph.begin(), sceneGraph.end(), listener);
                found != sceneGraph.end()) {
                sceneGraph.erase(found);
            } else if (const auto inFixed = std::find(fixed.begin(), fixed.end(), listener);
                       inFixed != fixed.end()) {
                fixed.erase(inFixed);
                group->firstNonNegativeIndex = leadingNegativeCount(fixed);
            }
        }
        // Releases the reference of the list entry erased above; _toRemove itself holds none.
        listener->release();
    }
    // The swap left the member without its reserved storage.
    _toRemove.reserve(kPendingCapacity);
}

}  // namespace engine
