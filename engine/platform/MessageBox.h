// A modal message box with an OK button, for what the user must see: start-up failures and
// the results of the program's actions.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Which of the platform's icons a box carries.
enum class MessageBoxKind {
    information,
    warning,
    error,
    question,
};

// Every box of the program has a fixed title per kind, so the title picks the icon: "Warning!"
// is a warning; "Error" and the window's start-up failures are errors; any other title (the
// confirmations) is information. A question needs its own buttons and never comes from here.
MessageBoxKind messageBoxKindForTitle(std::string_view title);

// Returns when the user has closed the box. Both texts are UTF-8 and shown as they are, with
// the icon of messageBoxKindForTitle(title). Where no box can be shown (no display), the
// title and text go to standard error.
void showMessageBox(const std::string& text, const std::string& title);

// Receives every message box in place of the platform; tests install one to see what would
// have been shown. An empty function restores the platform boxes.
using MessageBoxSink = std::function<void(const std::string& text, const std::string& title)>;
void setMessageBoxSink(MessageBoxSink sink);

namespace detail {
// The platform box: one implementation per operating system.
void showPlatformMessageBox(const std::string& text, const std::string& title, MessageBoxKind kind);
// The fallback when no box can be shown.
void writeMessageBoxToStandardError(const std::string& text, const std::string& title);
}  // namespace detail

}  // namespace engine
