// Touch listeners. A one-by-one listener claims each touch it wants when the touch begins and
// then hears only the moves and the end of the touches it claimed; an all-at-once listener
// hears every touch that no one-by-one listener swallowed.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/EventListener.h"

namespace engine {

class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static constexpr const char* kListenerId = "__engine_touch_one_by_one";

    static EventListenerTouchOneByOne* create();

    bool checkAvailable() override;
    EventListenerTouchOneByOne* clone() override;

    // A swallowing listener keeps the touches it claimed from every listener after it.
    void setSwallowTouches(bool swallow) { _swallowTouches = swallow; }
    bool isSwallowTouches() const { return _swallowTouches; }

    // Returns true to claim the touch.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    // Not retained; the dispatcher keeps the list.
    std::vector<Touch*> claimedTouches;

protected:
    EventListenerTouchOneByOne() = default;
    bool init();

private:
    bool _swallowTouches = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static constexpr const char* kListenerId = "__engine_touch_all_at_once";

    static EventListenerTouchAllAtOnce* create();

    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

protected:
    EventListenerTouchAllAtOnce() = default;
    bool init();
};

}  // namespace engine
