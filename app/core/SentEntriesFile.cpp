/*
 * Turns the memory of entries sent into text and back, and reads and replaces the file that holds
 * it. Reading goes from size checks to the whole text, then line by line, and gives entries only
 * once the last line has confirmed everything before it. Writing builds the full text first, puts
 * it in a neighbouring temporary file and renames that over the old one. Failures come back as a
 * status or false with a problem text.
 */
#include "app/core/SentEntriesFile.h"

#include <charconv>
#include <filesystem>
#include <iterator>
#include <optional>
#include <system_error>

#include <fmt/format.h>
#include <xxhash.h>

#include "engine/platform/FileUtils.h"

namespace vemra::tallymark::tallymarker::data {

namespace {

constexpr std::string_view kHeaderStart = "pointbridge sent entries, version ";
constexpr std::string_view kVersion = "1";
constexpr std::string_view kEndStart = "end ";

// The whole text must be the number: "12x" fails because parsing stops before its end, and a value
// too large for Number fails with an error. A minus sign is accepted only where Number is signed.
template <typename Number>
std::optional<Number> decimal(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::uint64_t checkSum(std::string_view text) { return XXH3_64bits(text.data(), text.size()); }

// Cuts off the next line of `rest` without its line feed; empty when no line feed is left.
std::optional<std::string_view> nextLine(std::string_view& rest) {
    const std::size_t lineFeed = rest.find('\n');
    // Text after the last line feed is not taken as a line, which is how a file cut off in
    // mid-line is noticed.
    if (lineFeed == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view line = rest.substr(0, lineFeed);
    rest.remove_prefix(lineFeed + 1);
    return line;
}

// The three fields of an entry line, or empty when the line is not one.
std::optional<std::pair<EntryIdentity, SentEntries::Remembered>> entryLine(std::string_view line) {
    const std::size_t first = line.find(' ');
    // When there is no first space, `second` becomes npos as well, so the one check below covers
    // both. Searching from npos + 1 would wrap round to the start of the line.
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    const auto identity = identityFromText(line.substr(0, first));
    const auto count = decimal<std::uint32_t>(line.substr(first + 1, second - first - 1));
    // Takes all that is left of the line, so a fourth field ends up in the time and makes it fail
    // as a number.
    const auto time = decimal<SentTime>(line.substr(second + 1));
    // A count of 0 would stand for an entry that was never sent, so it does not pass as an entry
    // line.
    if (!identity || !count || *count == 0 || !time) {
        return std::nullopt;
    }
    return std::pair{*identity, SentEntries::Remembered{*count, *time}};
}

// A file its owner may not write: the renaming would replace it all the same on most
// systems (and for the superuser everywhere), so it is asked first.
bool isReadOnly(const std::string& path) {
    std::error_code error;
    // Going through u8string makes the path read as UTF-8 on Windows too, where a plain narrow
    // string would be taken in the system's code page. With the error_code overload a missing file
    // does not throw; it simply is not a regular file, and the answer is false.
    const std::filesystem::file_status status =
        std::filesystem::status(std::filesystem::path(std::u8string(path.begin(), path.end())), error);
    return !error && std::filesystem::is_regular_file(status) &&
           (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
}

// Starts from a fresh result, so entries read before the damage was found are not handed out.
SentFileRead damaged(std::string problem) {
    SentFileRead read;
    read.status = SentFileStatus::damaged;
    read.problem = std::move(problem);
    return read;
}

}  // namespace

std::string sentEntriesFileText(const SentEntries& entries) {
    std::string text = fmt::format("{}{}\n", kHeaderStart, kVersion);
    // The map is walked in ascending order of identity, the order sentEntriesFromText insists on.
    for (const auto& [identity, remembered] : entries.entries()) {
        fmt::format_to(std::back_inserter(text), "{} {} {}\n", identityText(identity), remembered.count,
                       remembered.lastSent);
    }
    // The arguments are evaluated before anything is appended, so the check sum covers the header
    // and entry lines but not this last line.
    fmt::format_to(std::back_inserter(text), "{}{} {:016x}\n", kEndStart, entries.entries().size(),
                   checkSum(text));
    return text;
}

SentFileRead sentEntriesFromText(std::string_view text) {
    std::string_view rest = text;
    const std::optional<std::string_view> header = nextLine(rest);
    if (!header || !header->starts_with(kHeaderStart)) {
        return damaged("it does not begin as a memory of entries sent does");
    }
    // Everything after the fixed start must equal the version, so a carriage return left at the
    // line's end is refused too.
    if (header->substr(kHeaderStart.size()) != kVersion) {
        return damaged(fmt::format("it is of version '{}', which this Pointbridge does not read",
                                   header->substr(kHeaderStart.size())));
    }
    SentFileRead read;
    read.status = SentFileStatus::read;
    std::size_t lineNumber = 1;
    std::optional<EntryIdentity> previous;
    for (;;) {
        // Must be taken before nextLine shortens `rest`: it is the offset where this line begins,
        // and so the length of the text the check sum covers if this proves to be the last line.
        const std::size_t lineStart = text.size() - rest.size();
        const std::optional<std::string_view> line = nextLine(rest);
        ++lineNumber;
        if (!line) {
            return damaged("it ends before its last line");
        }
        if (line->starts_with(kEndStart)) {
            // Rebuilding the line from what was read checks the count, the sum and the exact
            // spelling in one comparison.
            const std::string expected = fmt::format("{}{} {:016x}", kEndStart, read.entries.entries().size(),
                                                     checkSum(text.substr(0, lineStart)));
            // Anything after the last line also counts as damage, since the check sum does not
            // cover it.
            if (*line != expected || !rest.empty()) {
                return damaged(
                    fmt::format("its last line, line {}, does not match what comes before it", lineNumber));
            }
            return read;
        }
        const auto entry = entryLine(*line);
        // Each identity must be greater than the one before. This also catches duplicates, where
        // the later line would otherwise silently replace the earlier one in the map.
        if (!entry || (previous && !(*previous < entry->first))) {
            return damaged(fmt::format("line {} is not an entry in order", lineNumber));
        }
        previous = entry->first;
        read.entries.remember(entry->first, entry->second);
    }
}

SentFileRead readSentEntriesFile(const std::string& path) {
    SentFileRead read;
    const engine::FileUtils* files = engine::FileUtils::instance();
    if (files == nullptr) {
        read.status = SentFileStatus::unreadable;
        read.problem = "the file service is not available";
        return read;
    }
    if (!files->fileExistsAt(path) && !files->directoryExistsAt(path)) {
        // The status is still its default, `missing`, and the entries are empty.
        return read;
    }
    if (files->directoryExistsAt(path)) {
        read.status = SentFileStatus::unreadable;
        read.problem = "it is a folder";
        return read;
    }
    // Checked before reading, so that a huge file is not loaded into memory first.
    if (static_cast<std::uint64_t>(files->fileSize(path)) > kSentEntriesFileLimit) {
        return damaged("it is larger than 64 MiB, far more than any memory of entries sent");
    }
    std::string bytes;
    engine::ResizableBufferAdapter<std::string> sink(bytes);
    if (files->readContents(path, sink) != engine::ReadStatus::success) {
        read.status = SentFileStatus::unreadable;
        read.problem = "it cannot be read";
        return read;
    }
    // Checked again on the bytes received, as the file may have grown since its size was asked.
    if (bytes.size() > kSentEntriesFileLimit) {
        return damaged("it is larger than 64 MiB, far more than any memory of entries sent");
    }
    return sentEntriesFromText(bytes);
}

bool writeSentEntriesFile(const SentEntries& entries, const std::string& path, std::string& problem) {
    const engine::FileUtils* files = engine::FileUtils::instance();
    // Lies in the same folder as the file, so the renaming does not have to cross file systems.
    const std::string temporary = path + ".new";
    if (files == nullptr) {
        problem = "the file service is not available";
        return false;
    }
    // Asked before the temporary file is written, so a refusal leaves nothing behind.
    if (isReadOnly(path)) {
        problem = "the file is read-only";
        return false;
    }
    if (!files->writeString(sentEntriesFileText(entries), temporary)) {
        problem = fmt::format("'{}' cannot be written", temporary);
        // A failed write may have left part of the file; `path` itself has not been touched yet.
        if (files->fileExistsAt(temporary)) {
            files->removeFile(temporary);
        }
        return false;
    }
    if (!files->renameFile(temporary, path)) {
        problem = fmt::format("'{}' cannot take the place of the file", temporary);
        files->removeFile(temporary);
        return false;
    }
    return true;
}

}  // namespace vemra::tallymark::tallymarker::data
