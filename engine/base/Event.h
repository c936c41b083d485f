// The base of every engine event: what kind it is, whether a listener stopped it, and the
// node of the listener being called.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

enum class EventType {
    Touch = 0,
    Keyboard = 1,
    Acceleration = 2,
    Mouse = 3,
    Focus = 4,
    GameController = 5,
    Custom = 6,
};

class Event : public Ref {
public:
    explicit Event(EventType type) : _type(type) {}

    EventType type() const { return _type; }

    // Listeners after the current one do not hear a stopped event.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    // Lets the owner of a reused event start each dispatch afresh.
    void resetStopped() { _stopped = false; }

    Node* currentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }

private:
    EventType _type;
    bool _stopped = false;
    Node* _currentTarget = nullptr;
};

}  // namespace engine
