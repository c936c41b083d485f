// A listener for mouse buttons, moves and scrolling.
#pragma once

#include <functional>

#include "engine/base/EventListener.h"
#include "engine/base/EventMouse.h"

namespace engine {

class EventListenerMouse : public EventListener {
public:
    // Shared by mouse listeners whatever kinds they handle.
    static constexpr const char* kListenerId = "__engine_mouse";

    static EventListenerMouse* create();

    bool checkAvailable() override;
    EventListenerMouse* clone() override;

    // Each of the four may stay empty, and events of its kind are then ignored. Button, cursor and
    // scroll values are read from the event passed in.
    std::function<void(EventMouse*)> onMouseDown;
    std::function<void(EventMouse*)> onMouseUp;
    std::function<void(EventMouse*)> onMouseMove;
    std::function<void(EventMouse*)> onMouseScroll;

protected:
    EventListenerMouse() = default;
    bool init();
};

}  // namespace engine
