// A key going down or up, by the engine's own key code.
#pragma once

#include "engine/base/Event.h"

namespace engine {

// The engine's key numbers; the desktop window maps the windowing library's keys onto them.
enum class KeyCode : int {
    None = 0,
    Pause = 1,
    ScrollLock = 2,
    Print = 3,
    Escape = 6,
    Backspace = 7,
    Tab = 8,
    CapsLock = 11,
    LeftShift = 12,
    RightShift = 13,
    LeftCtrl = 14,
    RightCtrl = 15,
    LeftAlt = 16,
    RightAlt = 17,
    Super = 19,
    Insert = 20,
    Home = 21,
    PageUp = 22,
    Delete = 23,
    End = 24,
    PageDown = 25,
    LeftArrow = 26,
    RightArrow = 27,
    UpArrow = 28,
    DownArrow = 29,
    NumLock = 30,
    KeypadPlus = 31,
    KeypadMinus = 32,
    KeypadMultiply = 33,
    KeypadDivide = 34,
    KeypadEnter = 35,
    F1 = 47,
    F2 = 48,
    F3 = 49,
    F4 = 50,
    F5 = 51,
    F6 = 52,
    F7 = 53,
    F8 = 54,
    F9 = 55,
    F10 = 56,
    F11 = 57,
    F12 = 58,
    Space = 59,
    Apostrophe = 67,
    Comma = 72,
    Minus = 73,
    Period = 74,
    Slash = 75,
    Digit0 = 76,
    Digit1 = 77,
    Digit2 = 78,
    Digit3 = 79,
    Digit4 = 80,
    Digit5 = 81,
    Digit6 = 82,
    Digit7 = 83,
    Digit8 = 84,
    Digit9 = 85,
    Semicolon = 87,
    Equal = 89,
    LeftBracket = 119,
    Backslash = 120,
    RightBracket = 121,
    Grave = 123,
    A = 124,
    B = 125,
    C = 126,
    D = 127,
    E = 128,
    F = 129,
    G = 130,
    H = 131,
    I = 132,
    J = 133,
    K = 134,
    L = 135,
    M = 136,
    N = 137,
    O = 138,
    P = 139,
    Q = 140,
    R = 141,
    S = 142,
    T = 143,
    U = 144,
    V = 145,
    W = 146,
    X = 147,
    Y = 148,
    Z = 149,
    Enter = 164,
};

// The modifier keys held when a key went down or up, as bits; a shortcut such as Ctrl+V is a
// key with its modifiers, read from the event rather than from the modifier keys' own events,
// which a window that lost the focus never hears.
enum class KeyModifiers : unsigned {
    None = 0,
    Shift = 1u << 0,
    Control = 1u << 1,
    Alt = 1u << 2,
    Super = 1u << 3,
};

constexpr KeyModifiers operator|(KeyModifiers a, KeyModifiers b) {
    return static_cast<KeyModifiers>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

constexpr KeyModifiers operator&(KeyModifiers a, KeyModifiers b) {
    return static_cast<KeyModifiers>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}

class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode keyCode, bool pressed, KeyModifiers modifiers = KeyModifiers::None)
        : Event(EventType::Keyboard), _keyCode(keyCode), _pressed(pressed), _modifiers(modifiers) {}

    KeyCode keyCode() const { return _keyCode; }
    bool isPressed() const { return _pressed; }
    KeyModifiers modifiers() const { return _modifiers; }
    bool holds(KeyModifiers modifier) const { return (_modifiers & modifier) != KeyModifiers::None; }

private:
    KeyCode _keyCode;
    bool _pressed;
    KeyModifiers _modifiers;
};

}  // namespace engine
