/*
 * Picks the platform's clipboard at compile time and forwards both calls to it, so callers need no
 * platform header. The implementation is created with the object and destroyed with it.
 */
#include "app/platform/Clipboard.h"

#include <utility>

#if defined(_WIN32)
#include "app/platform/windows/ClipboardWindows.h"
#else
#include "app/platform/linux/ClipboardLinux.h"
#endif

namespace vemra::tallymark::platform {

#if defined(_WIN32)
Clipboard::Clipboard() : _implementation(std::make_unique<windows::ClipboardWindows>()) {}
#else
Clipboard::Clipboard() : _implementation(std::make_unique<x11::ClipboardLinux>()) {}
#endif

Clipboard::~Clipboard() = default;

bool Clipboard::setText(std::string text) { return _implementation->setText(std::move(text)); }

std::optional<std::string> Clipboard::getText() { return _implementation->getText(); }

}  // namespace vemra::tallymark::platform
