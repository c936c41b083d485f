// Routes typed text and editing keys from the window to the one text field that has the
// focus. Without a focused delegate everything is dropped.
#pragma once

#include <string_view>
#include <vector>

#include "engine/base/EventKeyboard.h"

namespace engine {

class TextInputDelegate {
public:
    virtual ~TextInputDelegate() = default;
    virtual void insertText(std::string_view utf8) = 0;
    virtual void controlKey(KeyCode key) = 0;
    virtual void deleteBackward() = 0;
};

class TextInputDispatcher {
public:
    static TextInputDispatcher& instance();

    void addDelegate(TextInputDelegate* delegate);
    // Forgetting the focused delegate also takes the focus away.
    void removeDelegate(TextInputDelegate* delegate);
    // The delegate must have been added; null removes the focus.
    bool setCurrentDelegate(TextInputDelegate* delegate);
    TextInputDelegate* currentDelegate() const { return _current; }

    void insertText(std::string_view utf8);
    void dispatchControlKey(KeyCode key);
    void dispatchDeleteBackward();

private:
    TextInputDispatcher() = default;

    std::vector<TextInputDelegate*> _delegates;
    TextInputDelegate* _current = nullptr;
};

}  // namespace engine
