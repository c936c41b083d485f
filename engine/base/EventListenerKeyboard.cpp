/*
 * Turns a keyboard event into a call of one of two public handlers, chosen by whether the key went
 * down or up.
 */
#include "engine/base/EventListenerKeyboard.h"

namespace engine {

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    listener->init();
    listener->autorelease();
    return listener;
}

bool EventListenerKeyboard::init() {
    return EventListener::init(Type::Keyboard, kListenerId, [this](Event* event) {
        auto* keyEvent = static_cast<EventKeyboard*>(event);
        // Chosen anew at each event, so handlers assigned after create take effect.
        const auto& handler = keyEvent->isPressed() ? onKeyPressed : onKeyReleased;
        if (handler) {
            handler(keyEvent->keyCode(), event);
        }
    });
}

bool EventListenerKeyboard::checkAvailable() { return onKeyPressed || onKeyReleased; }

EventListenerKeyboard* EventListenerKeyboard::clone() {
    // _onEvent is left out below: its lambda captures the original, and create gives the copy its
    // own.
    auto* copy = create();
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

}  // namespace engine
