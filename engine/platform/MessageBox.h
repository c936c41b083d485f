// A modal message box with an OK button, for what the user must see: start-up failures and
// the results of the program's actions.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Returns when the user has closed the box. Both texts are UTF-8 and shown as they are.
// Where no box can be shown (no display), the title and text go to standard error.
void showMessageBox(const std::string& text, const std::string& title);

// Receives every message box in place of the platform; tests install one to see what would
// have been shown. An empty function restores the platform boxes.
using MessageBoxSink = std::function<void(const std::string& text, const std::string& title)>;
void setMessageBoxSink(MessageBoxSink sink);

namespace detail {
// The platform box: one implementation per operating system.
void showPlatformMessageBox(const std::string& text, const std::string& title);
// The fallback when no box can be shown.
void writeMessageBoxToStandardError(const std::string& text, const std::string& title);
}  // namespace detail

}  // namespace engine
