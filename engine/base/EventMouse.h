// A mouse report: a button going down or up, a move or a scroll, with the cursor in design
// units (origin bottom-left).
#pragma once

#include "engine/base/Event.h"
#include "engine/math/Vector.h"

namespace engine {

class EventMouse : public Event {
public:
    enum class MouseEventType { None = 0, Down = 1, Up = 2, Move = 3, Scroll = 4 };
    static constexpr int kNoButton = -1;

    explicit EventMouse(MouseEventType kind) : Event(EventType::Mouse), _kind(kind) {}

    MouseEventType mouseEventType() const { return _kind; }

    int mouseButton() const { return _button; }
    void setMouseButton(int button) { _button = button; }

    // The first position also becomes the start point.
    void setCursorPosition(float x, float y) {
        _x = x;
        _y = y;
        _previousPoint = _point;
        _point = Vector2D(x, y);
        if (!_startPointCaptured) {
            _startPoint = _point;
            _startPointCaptured = true;
        }
    }
    float cursorX() const { return _x; }
    float cursorY() const { return _y; }
    Vector2D location() const { return _point; }
    Vector2D previousLocation() const { return _previousPoint; }
    Vector2D startLocation() const { return _startPoint; }

    void setScrollData(float scrollX, float scrollY) {
        _scrollX = scrollX;
        _scrollY = scrollY;
    }
    float scrollX() const { return _scrollX; }
    float scrollY() const { return _scrollY; }

private:
    MouseEventType _kind;
    int _button = kNoButton;
    float _x = 0.0f;
    float _y = 0.0f;
    float _scrollX = 0.0f;
    float _scrollY = 0.0f;
    bool _startPointCaptured = false;
    Vector2D _startPoint;
    Vector2D _point;
    Vector2D _previousPoint;
};

}  // namespace engine
