#include "engine/2d/Action.h"

#include <cmath>

namespace engine {

std::string Action::description() const { return "<Action | Tag = " + std::to_string(_tag) + ">"; }

void Action::startWithTarget(Node* target) {
    _ownerTarget = target;
    _target = target;
}

bool ActionInterval::initWithDuration(float duration) {
    _duration = duration;
    _elapsed = 0.0f;
    _firstTick = true;
    _done = false;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
    _done = false;
}

void ActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0f;
    } else {
        _elapsed += dt;
    }
    float t = 1.0f;
    // A negative duration would otherwise give t = 0 on a step that already reports done, and
    // the action would finish on its start value.
    if (_duration > 0.0f) {
        t = _elapsed / _duration;
        if (!(t < 1.0f)) {
            t = 1.0f;
        } else if (t <= 0.0f) {
            t = 0.0f;
        }
    }
    update(t);
    _done = _duration <= 0.0f || _elapsed >= _duration;
}

}  // namespace engine
