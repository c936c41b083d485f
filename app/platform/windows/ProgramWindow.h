// The program's window as Windows knows it: the owner of the clipboard and of modal dialogs.
#pragma once

#include <windows.h>

#include "engine/platform/GLViewImpl.h"

namespace vemra::tallymark::platform::windows {

// Null when no window is open.
inline HWND programWindow() {
    engine::GLViewImpl* view = engine::GLViewImpl::current();
    return static_cast<HWND>(view != nullptr ? view->nativeWindow() : nullptr);
}

}  // namespace vemra::tallymark::platform::windows
