/*
 * Keeps pointers to the registered delegates, each at most once, and passes input to the current
 * one. The current pointer is null or a member of the list at all times: setCurrentDelegate
 * refuses a delegate that was not added, and removeDelegate clears the pointer with the entry.
 */
#include "engine/platform/TextInputDispatcher.h"

#include <algorithm>

namespace engine {

TextInputDispatcher& TextInputDispatcher::instance() {
    static TextInputDispatcher dispatcher;
    return dispatcher;
}

void TextInputDispatcher::addDelegate(TextInputDelegate* delegate) {
    if (delegate != nullptr &&
        std::find(_delegates.begin(), _delegates.end(), delegate) == _delegates.end()) {
        _delegates.push_back(delegate);
    }
}

// The list does not own its delegates, so one must be removed before it is destroyed; otherwise
// later input would go to a dead object.
void TextInputDispatcher::removeDelegate(TextInputDelegate* delegate) {
    _delegates.erase(std::remove(_delegates.begin(), _delegates.end(), delegate), _delegates.end());
    if (_current == delegate) {
        _current = nullptr;
    }
}

bool TextInputDispatcher::setCurrentDelegate(TextInputDelegate* delegate) {
    if (delegate != nullptr &&
        std::find(_delegates.begin(), _delegates.end(), delegate) == _delegates.end()) {
        return false;
    }
    _current = delegate;
    return true;
}

void TextInputDispatcher::insertText(std::string_view utf8) {
    if (_current != nullptr && !utf8.empty()) {
        _current->insertText(utf8);
    }
}

void TextInputDispatcher::dispatchControlKey(KeyCode key) {
    if (_current != nullptr) {
        _current->controlKey(key);
    }
}

void TextInputDispatcher::dispatchDeleteBackward() {
    if (_current != nullptr) {
        _current->deleteBackward();
    }
}

}  // namespace engine
