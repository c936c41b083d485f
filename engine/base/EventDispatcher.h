// Delivers engine events to registered listeners. Fixed-priority listeners are ordered by
// their priority; scene-graph listeners by where their nodes are drawn, the node on top
// first. Touches are claimed per listener at Began, may be swallowed, and are offered camera
// by camera. Handlers may dispatch, add and remove listeners: additions and removals made
// during a dispatch take effect once the outermost dispatch has finished.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Event;
class EventCustom;
class EventListener;
class EventListenerCustom;
class EventTouch;
class Node;
class Scene;

class EventDispatcher : public Ref {
public:
    // Where the dispatcher finds the scene whose graph orders the scene-graph listeners and
    // whose cameras deliver touches and mouse events.
    using RunningSceneSource = std::function<Scene*()>;

    EventDispatcher();
    ~EventDispatcher() override;

    // The owner of the dispatcher (the director) installs this once. Without it no scene
    // runs: scene-graph listeners hear nothing and their ordering waits.
    void setRunningSceneSource(RunningSceneSource source) { _runningSceneSource = std::move(source); }

    // Scene-graph priority. Refused (false and a log line) without a node; a listener that
    // is unavailable or already registered is not added either.
    bool addListenerForNode(EventListener* listener, Node* node);
    // Fixed priority. Refused (false and a log line) for priority 0, which marks scene-graph
    // listeners.
    bool addListenerWithPriority(EventListener* listener, int priority);
    // Adds a custom listener with fixed priority 1 and returns it (null when the callback is
    // empty).
    EventListenerCustom* addCustomListener(const std::string& eventName,
                                           std::function<void(EventCustom*)> callback);

    void removeListener(EventListener* listener);
    void removeListenersForId(const std::string& listenerId);
    void removeListenersForNode(Node* node, bool recursive);
    // Keeps the listeners of the engine's internal custom events.
    void removeAllListeners();

    void pauseListenersForNode(Node* node, bool recursive);
    void resumeListenersForNode(Node* node, bool recursive);
    // The node's listeners (and its descendants') are re-sorted at the next dispatch.
    void setDirtyForNode(Node* node);

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // The dispatcher starts disabled; a disabled dispatcher drops every event.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

private:
    enum DirtyFlag : std::uint8_t {
        FixedPriorityDirty = 1u << 0,
        SceneGraphPriorityDirty = 1u << 1,
    };

    struct ListenerGroup {
        std::vector<EventListener*> fixedListeners;
        std::vector<EventListener*> sceneGraphListeners;
        std::size_t firstNonNegativeIndex = 0;

        bool empty() const { return fixedListeners.empty() && sceneGraphListeners.empty(); }
    };

    // Answers true to stop the delivery.
    using Handler = std::function<bool(EventListener*)>;

    static std::string listenerIdFor(const Event& event);
    static bool isEligible(const EventListener* listener);

    Scene* runningScene() const;
    ListenerGroup* findGroup(const std::string& listenerId) const;

    bool addListener(EventListener* listener);
    void forceAddListener(EventListener* listener);
    void associateNode(Node* node, EventListener* listener);
    void dissociateNode(EventListener* listener);
    // Also reaches the node's listeners still waiting to be added.
    void setPausedForNode(Node* node, bool paused, bool recursive);

    void markDirtyNodes();
    void sortListeners(const std::string& listenerId);
    void sortFixedListeners(ListenerGroup& group);
    void sortSceneGraphListeners(ListenerGroup& group, Node* root);
    void rankNodes(Node* node, bool isRoot);

    void deliverInOrder(ListenerGroup& group, const Handler& handler);
    void deliverByCamera(ListenerGroup& group, const Handler& handler);
    void dispatchTouchEvent(EventTouch* event);
    void dispatchNonTouchEvent(Event* event, const std::string& listenerId);

    void updateListeners(const Event& event);
    void dropUnregistered(const std::string& listenerId);
    void cleanToRemove();
    void removeFromToAdd(const std::function<bool(EventListener*)>& matches);

    std::unordered_map<std::string, std::unique_ptr<ListenerGroup>> _listenerGroups;
    std::unordered_map<std::string, std::uint8_t> _dirtyFlags;
    std::unordered_map<Node*, std::vector<EventListener*>> _nodeListeners;
    std::unordered_map<Node*, int> _nodePriority;
    std::unordered_map<float, std::vector<Node*>> _nodesByGlobalZ;
    std::vector<EventListener*> _toAdd;
    std::vector<EventListener*> _toRemove;
    std::set<Node*> _dirtyNodes;
    int _dispatchDepth = 0;
    bool _enabled = false;
    int _nodePriorityCounter = 0;
    std::set<std::string> _internalCustomIds;
    RunningSceneSource _runningSceneSource;
};

}  // namespace engine
