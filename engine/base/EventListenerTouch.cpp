/*
 * Builds the two kinds of touch listener. Both leave the base handler empty, since their own
 * handlers take touches beside the event, so code that delivers a touch event has to call those
 * handlers directly rather than onEvent.
 */
#include "engine/base/EventListenerTouch.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->init();
    listener->autorelease();
    return listener;
}

bool EventListenerTouchOneByOne::init() {
    return EventListener::init(Type::TouchOneByOne, kListenerId, nullptr);
}

// Began is the one required handler: it alone can claim a touch, and without a claim the other
// three have nothing to hear.
bool EventListenerTouchOneByOne::checkAvailable() { return static_cast<bool>(onTouchBegan); }

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    auto* copy = create();
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    copy->claimedTouches = claimedTouches;
    copy->_swallowTouches = _swallowTouches;
    return copy;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new EventListenerTouchAllAtOnce();
    listener->init();
    listener->autorelease();
    return listener;
}

bool EventListenerTouchAllAtOnce::init() {
    return EventListener::init(Type::TouchAllAtOnce, kListenerId, nullptr);
}

// Any one handler is enough, as nothing is claimed here: a listener with only onTouchesEnded set
// is available.
bool EventListenerTouchAllAtOnce::checkAvailable() {
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    auto* copy = create();
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    return copy;
}

}  // namespace engine
