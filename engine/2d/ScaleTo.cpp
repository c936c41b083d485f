/*
 * Interpolates a node's scale linearly on each axis. startWithTarget reads the target's current
 * scale and must run before update, which applies start + delta * t; clone carries over the end
 * scale, not the start.
 */
#include "engine/2d/ScaleTo.h"

#include "engine/2d/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scale) {
    auto* action = new ScaleTo();
    action->initWithDuration(duration, scale, scale, scale);
    action->autorelease();
    return action;
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY, float scaleZ) {
    ActionInterval::initWithDuration(duration);
    _endScaleX = scaleX;
    _endScaleY = scaleY;
    _endScaleZ = scaleZ;
    return true;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startScaleX = target->scaleX();
    _startScaleY = target->scaleY();
    _startScaleZ = target->scaleZ();
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
    _deltaZ = _endScaleZ - _startScaleZ;
}

void ScaleTo::update(float t) {
    if (_target == nullptr) {
        return;
    }
    // Worked out from the start scale each time, so no rounding error builds up: from 1 to 1.2, t
    // = 0.5 gives 1.1.
    _target->setScaleX(_startScaleX + _deltaX * t);
    _target->setScaleY(_startScaleY + _deltaY * t);
    _target->setScaleZ(_startScaleZ + _deltaZ * t);
}

ScaleTo* ScaleTo::clone() const {
    auto* copy = new ScaleTo();
    copy->initWithDuration(_duration, _endScaleX, _endScaleY, _endScaleZ);
    copy->autorelease();
    return copy;
}

}  // namespace engine
