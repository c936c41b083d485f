/*
 * Routes a mouse event to one of four public handlers by the kind it reports. init installs the
 * routing lambda as the base handler, and the lambda reads the four when an event arrives, so they
 * may be assigned after create.
 */
#include "engine/base/EventListenerMouse.h"

namespace engine {

EventListenerMouse* EventListenerMouse::create() {
    auto* listener = new EventListenerMouse();
    listener->init();
    listener->autorelease();
    return listener;
}

bool EventListenerMouse::init() {
    return EventListener::init(Type::Mouse, kListenerId, [this](Event* event) {
        auto* mouseEvent = static_cast<EventMouse*>(event);
        // A pointer avoids copying the chosen function; it stays null for None, which has no
        // handler.
        const std::function<void(EventMouse*)>* handler = nullptr;
        switch (mouseEvent->mouseEventType()) {
            case EventMouse::MouseEventType::Down:
                handler = &onMouseDown;
                break;
            case EventMouse::MouseEventType::Up:
                handler = &onMouseUp;
                break;
            case EventMouse::MouseEventType::Move:
                handler = &onMouseMove;
                break;
            case EventMouse::MouseEventType::Scroll:
                handler = &onMouseScroll;
                break;
            case EventMouse::MouseEventType::None:
                break;
        }
        if (handler != nullptr && *handler) {
            (*handler)(mouseEvent);
        }
    });
}

// No handler is required: a listener with none set is still available and ignores the events it
// gets.
bool EventListenerMouse::checkAvailable() { return true; }

EventListenerMouse* EventListenerMouse::clone() {
    auto* copy = create();
    copy->onMouseDown = onMouseDown;
    copy->onMouseUp = onMouseUp;
    copy->onMouseMove = onMouseMove;
    copy->onMouseScroll = onMouseScroll;
    return copy;
}

}  // namespace engine
