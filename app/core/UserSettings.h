// The settings a user may change without rebuilding, read from a small text file in the
// per-user folder (on Linux ~/.local/share/pointbridge/settings.txt, on Windows
// %LOCALAPPDATA%\pointbridge\settings.txt). One setting a line, `name = value`; lines that
// begin with '#' and blank lines are passed over:
//
//     # Characters a chat message may hold (UTF-16 code units); 0 puts all commands in one.
//     part-size = 2000
//
// A missing file means every setting keeps its default; a line that cannot be read is
// named in a problem and leaves the setting at its default.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/MessageParts.h"

namespace vemra::tallymark::tallymarker::data {

inline constexpr const char* kUserSettingsFileName = "settings.txt";

struct UserSettings {
    std::size_t partSize = kDefaultPartSize;
    // Sentences naming the file and the line, for the log.
    std::vector<std::string> problems;
};

// `path` only names the file in problems.
UserSettings userSettingsFromText(std::string_view text, const std::string& path);

// Reads `path`; a missing file gives the defaults without a problem.
UserSettings readUserSettings(const std::string& path);

// `kUserSettingsFileName` in the engine's per-user writable folder.
std::string defaultUserSettingsPath();

}  // namespace vemra::tallymark::tallymarker::data
