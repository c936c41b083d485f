// The entry points of the GTK dialogs module, as the program finds them by name.
#pragma once

#include <string>

#include "engine/platform/MessageBox.h"

namespace engine::detail {

// Shows a modal GTK message box over the program's window and returns when it is closed.
using GtkModuleShowMessageBox = void(const std::string& text, const std::string& title, MessageBoxKind kind);
inline constexpr const char* kGtkModuleShowMessageBox = "pointbridge_gtk_show_message_box";

// Asks a question in a modal GTK dialog over the program's window: the safe answer first and
// the default, Escape or closing it cancels.
using GtkModuleAskQuestion = QuestionAnswer(const Question& question);
inline constexpr const char* kGtkModuleAskQuestion = "pointbridge_gtk_ask_question";

// Runs the open-file dialog: true with the chosen path (empty when cancelled), or false with
// the reason it could not be shown.
using GtkModuleChooseFile = bool(std::string& path, std::string& error);
inline constexpr const char* kGtkModuleChooseFile = "pointbridge_gtk_choose_file";

// Hands the URL to the desktop's default handler for its scheme: true when it was handed on,
// otherwise false with the reason.
using GtkModuleOpenUrl = bool(const std::string& url, std::string& reason);
inline constexpr const char* kGtkModuleOpenUrl = "pointbridge_gtk_open_url";

}  // namespace engine::detail
