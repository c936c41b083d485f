// A touch report: one phase (began, moved, ended, cancelled) for one or more touches.
#pragma once

#include <vector>

#include "engine/base/Event.h"

namespace engine {

class Touch;

class EventTouch : public Event {
public:
    static constexpr std::size_t kMaxTouches = 15;

    enum class EventCode { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };

    EventTouch() : Event(EventType::Touch) { _touches.reserve(kMaxTouches); }

    EventCode eventCode() const { return _code; }
    void setEventCode(EventCode code) { _code = code; }

    // The touches are not retained: the view's touch table owns them.
    const std::vector<Touch*>& touches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _code = EventCode::Began;
    std::vector<Touch*> _touches;
};

}  // namespace engine
