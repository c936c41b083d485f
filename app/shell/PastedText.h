// What the window makes of the text on the clipboard before it is read as an export: an
// export's text starts with an XML element, and anything else is told back to the user with
// what to copy instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemra::tallymark::scenes {

// The name the pasted text goes by in the parsers' messages, where a file gives its path.
inline constexpr const char* kPastedExportSource = "the clipboard";

// What the user is told to do whenever the clipboard holds no export.
inline constexpr const char* kCopyAnExport =
    "Copy an export in the game (its text starts with <dkphistory> or <loothistory>), then press Ctrl+V "
    "here.";

// The box's text for a clipboard without any text.
std::string noTextOnClipboardMessage();

// Nothing when the text starts like XML, after a byte-order mark and white space; otherwise the
// box's text: what the clipboard holds (the start of its first line, cut at a whole character)
// and what to copy.
std::optional<std::string> notAnExportMessage(std::string_view text);

}  // namespace vemra::tallymark::scenes
