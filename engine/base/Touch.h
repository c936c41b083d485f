// One finger (or the mouse's left button) on the view, from the moment it begins until it
// ends. Points are view coordinates: origin top-left, y down, design units.
#pragma once

#include "engine/base/Ref.h"
#include "engine/math/Vector.h"

namespace engine {

class Touch : public Ref {
public:
    Touch() = default;

    // The index of the touch in the view's touch table.
    int id() const { return _id; }

    // The first update also makes its point the start and the previous point.
    void update(int index, float x, float y, float force, float maxForce) {
        _id = index;
        _previousPoint = _point;
        _point = Vector2D(x, y);
        _force = force;
        _maxForce = maxForce;
        if (!_startPointCaptured) {
            _startPoint = _point;
            _previousPoint = _point;
            _startPointCaptured = true;
        }
    }

    // The touch point in scene coordinates, for hit tests.
    Vector2D location() const;
    Vector2D locationInView() const { return _point; }
    Vector2D previousLocationInView() const { return _previousPoint; }
    Vector2D startLocationInView() const { return _startPoint; }
    float force() const { return _force; }
    float maxForce() const { return _maxForce; }

private:
    int _id = 0;
    bool _startPointCaptured = false;
    Vector2D _startPoint;
    Vector2D _point;
    Vector2D _previousPoint;
    float _force = 0.0f;
    float _maxForce = 0.0f;
};

}  // namespace engine
