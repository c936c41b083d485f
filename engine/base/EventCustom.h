// An event known by its name, with an untyped pointer for whatever the sender passes along.
#pragma once

#include <string>
#include <utility>

#include "engine/base/Event.h"

namespace engine {

class EventCustom : public Event {
public:
    explicit EventCustom(std::string eventName)
        : Event(EventType::Custom), _eventName(std::move(eventName)) {}

    const std::string& eventName() const { return _eventName; }

    void* userData() const { return _userData; }
    void setUserData(void* data) { _userData = data; }

private:
    void* _userData = nullptr;
    std::string _eventName;
};

}  // namespace engine
