// The base of every event listener: the handler, the id the dispatcher files it under, and
// the registration state the dispatcher keeps on it.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Event;
class Node;

class EventListener : public Ref {
public:
    enum class Type {
        Unknown = 0,
        TouchOneByOne = 1,
        TouchAllAtOnce = 2,
        Keyboard = 3,
        Mouse = 4,
        Acceleration = 5,
        Focus = 6,
        GameController = 7,
        Custom = 8,
    };

    ~EventListener() override = default;

    // False when a handler the listener cannot work without is missing; such a listener is
    // not added.
    virtual bool checkAvailable() = 0;
    virtual EventListener* clone() = 0;

    // A disabled listener stays registered but hears nothing.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    Type listenerType() const { return _listenerType; }
    const std::string& listenerId() const { return _listenerId; }
    bool isRegistered() const { return _registered; }
    bool isPaused() const { return _paused; }
    // 0 for scene-graph listeners.
    int fixedPriority() const { return _fixedPriority; }
    // The node of a scene-graph listener (not retained); null for fixed-priority ones.
    Node* associatedNode() const { return _node; }

    const std::function<void(Event*)>& onEvent() const { return _onEvent; }

protected:
    EventListener() = default;
    bool init(Type type, std::string listenerId, std::function<void(Event*)> onEvent);

    std::function<void(Event*)> _onEvent;

private:
    friend class EventDispatcher;

    Type _listenerType = Type::Unknown;
    std::string _listenerId;
    bool _registered = false;
    int _fixedPriority = 0;
    Node* _node = nullptr;
    bool _paused = false;
    bool _enabled = true;
};

}  // namespace engine
