/*
 * Gives a listener its type, id and handler, and starts it off unregistered, not paused and
 * enabled.
 */
#include "engine/base/EventListener.h"

#include <utility>

namespace engine {

bool EventListener::init(Type type, std::string listenerId, std::function<void(Event*)> onEvent) {
    _listenerType = type;
    _listenerId = std::move(listenerId);
    _onEvent = std::move(onEvent);
    _registered = false;
    _paused = false;
    _enabled = true;
    return true;
}

}  // namespace engine
