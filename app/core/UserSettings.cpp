/*
 * Reads the user's settings from a small text of name = value lines. readUserSettings fetches the
 * file and passes its bytes to userSettingsFromText, which takes them line by line. Nothing here
 * stops at a bad line: it adds a problem, leaves the setting as it was and goes on. Text from the
 * file and its path are escaped before they go into a problem.
 */
#include "app/core/UserSettings.h"

#include <charconv>
#include <cstdint>

#include <fmt/format.h>

#include "app/core/ControlCharacters.h"
#include "engine/platform/FileUtils.h"

namespace vemra::tallymark::tallymarker::data {

namespace {

using parsers::escapeControlCharacters;

// Far more than any settings file needs.
constexpr std::uint64_t kSettingsFileLimit = std::uint64_t{64} * 1024;
// A chat message of a million characters is no chat message.
constexpr std::size_t kLargestPartSize = 1000000;

// The carriage return is included so that files with Windows line ends read the same.
constexpr std::string_view kSpace = " \t\r";

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kSpace);
    // For blank text there is no first character to keep, and substr would throw on npos.
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

void readPartSize(std::string_view value, UserSettings& settings, const std::string& path, std::size_t line) {
    std::size_t size = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, size);
    // Parsing must use up the whole value, so "2000x" is refused, as are "-1" and an empty value;
    // 0 is allowed.
    if (value.empty() || error != std::errc() || stop != end || size > kLargestPartSize) {
        settings.problems.push_back(fmt::format(
            "{}, line {}: part-size must be a number of characters from 0 to {}, not '{}'; it stays {}.",
            escapeControlCharacters(path), line, kLargestPartSize, escapeControlCharacters(value),
            settings.partSize));
        return;
    }
    // A later valid line replaces an earlier one, and a bad line after a valid one leaves the
    // earlier value, which is the one its problem names.
    settings.partSize = size;
}

}  // namespace

UserSettings userSettingsFromText(std::string_view text, const std::string& path) {
    UserSettings settings;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t lineFeed = text.find('\n');
        // With no line feed left, npos makes substr take the whole rest, so a last line without
        // one is still read.
        const std::string_view line = trimmed(text.substr(0, lineFeed));
        // The npos case needs its own branch: npos + 1 wraps to 0, nothing would be removed and
        // the loop would not end.
        text.remove_prefix(lineFeed == std::string_view::npos ? text.size() : lineFeed + 1);
        ++lineNumber;
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        const std::size_t equals = line.find('=');
        // Without an equals sign this is the whole line, which the first branch below reports.
        // Otherwise the cut is at the first one, so "part-size = 1=2" has the value "1=2" and is
        // refused as a number.
        const std::string_view name = trimmed(line.substr(0, equals));
        if (equals == std::string_view::npos) {
            settings.problems.push_back(
                fmt::format("{}, line {}: '{}' is no setting of the form name = value.",
                            escapeControlCharacters(path), lineNumber, escapeControlCharacters(line)));
        } else if (name == "part-size") {
            readPartSize(trimmed(line.substr(equals + 1)), settings, path, lineNumber);
        } else {
            settings.problems.push_back(
                fmt::format("{}, line {}: there is no setting '{}'; the one there is is "
                            "part-size.",
                            escapeControlCharacters(path), lineNumber, escapeControlCharacters(name)));
        }
    }
    return settings;
}

UserSettings readUserSettings(const std::string& path) {
    const engine::FileUtils* files = engine::FileUtils::instance();
    if (files == nullptr || !files->fileExistsAt(path)) {
        return {};
    }
    // Looks at the size first, so that an oversized file is not loaded at all.
    if (static_cast<std::uint64_t>(files->fileSize(path)) > kSettingsFileLimit) {
        UserSettings settings;
        settings.problems.push_back(
            fmt::format("{} is larger than 64 KiB, far more than settings take; it is not read.",
                        escapeControlCharacters(path)));
        return settings;
    }
    std::string bytes;
    engine::ResizableBufferAdapter<std::string> sink(bytes);
    // The limit is tested again on the bytes read, since the file can grow after its size was
    // asked.
    if (files->readContents(path, sink) != engine::ReadStatus::success || bytes.size() > kSettingsFileLimit) {
        UserSettings settings;
        settings.problems.push_back(fmt::format("{} cannot be read; every setting keeps its default.",
                                                escapeControlCharacters(path)));
        return settings;
    }
    return userSettingsFromText(bytes, path);
}

std::string defaultUserSettingsPath() {
    const engine::FileUtils* files = engine::FileUtils::instance();
    // Falls back to the bare file name, relative to the working directory, when there is no file
    // service.
    return files == nullptr ? std::string(kUserSettingsFileName)
                            : files->writableDirectory() + kUserSettingsFileName;
}

}  // namespace vemra::tallymark::tallymarker::data
