/*
 * Wraps a callback taking EventCustom in the base class's generic Event handler, with the event
 * name as the listener id.
 */
#include "engine/base/EventListenerCustom.h"

#include <utility>

#include "engine/base/EventCustom.h"

namespace engine {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
    auto* listener = new EventListenerCustom();
    listener->init(eventName, std::move(callback));
    listener->autorelease();
    return listener;
}

bool EventListenerCustom::init(const std::string& eventName, std::function<void(EventCustom*)> callback) {
    _onCustomEvent = std::move(callback);
    // The lambda captures this, so clone builds a new listener instead of copying _onEvent.
    return EventListener::init(Type::Custom, eventName, [this](Event* event) {
        if (_onCustomEvent) {
            _onCustomEvent(static_cast<EventCustom*>(event));
        }
    });
}

// init sets _onEvent whatever the callback, so an empty callback shows only in _onCustomEvent.
bool EventListenerCustom::checkAvailable() { return _onEvent && _onCustomEvent; }

EventListenerCustom* EventListenerCustom::clone() { return create(listenerId(), _onCustomEvent); }

}  // namespace engine
