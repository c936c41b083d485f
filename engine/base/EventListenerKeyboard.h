// A listener for keys going down and up.
#pragma once

#include <functional>

#include "engine/base/EventKeyboard.h"
#include "engine/base/EventListener.h"

namespace engine {

class EventListenerKeyboard : public EventListener {
public:
    static constexpr const char* kListenerId = "__engine_keyboard";

    static EventListenerKeyboard* create();

    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    // Either handler may stay empty, and its events are then ignored; with both empty
    // checkAvailable answers false, so set at least one before adding the listener to the
    // dispatcher.
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

protected:
    EventListenerKeyboard() = default;
    bool init();
};

}  // namespace engine
