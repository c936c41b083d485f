// The file that keeps the memory of entries sent between runs. Text, one entry a line,
// between a versioned first line and a last line with the entry count and a check sum over
// everything before it, so a file cut short or changed by hand reads as damaged, never as a
// smaller memory:
//
//     pointbridge sent entries, version 1
//     0f1e2d3c4b5a69788796a5b4c3d2e1f0 2 1797368580
//     end 1 89abcdef01234567
//
// Each entry line holds the identity (32 hexadecimal digits), how many of its equal entries
// were sent and when the last of them was sent (seconds since 1970, UTC), the identities in
// ascending order. The check sum is the XXH3 64-bit hash in 16 hexadecimal digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/SentEntries.h"

namespace vemra::tallymark::tallymarker::data {

// Far beyond the memory of any guild's histories (about 50 bytes an entry).
inline constexpr std::uint64_t kSentEntriesFileLimit = std::uint64_t{64} * 1024 * 1024;

enum class SentFileStatus { read, missing, damaged, unreadable };

struct SentFileRead {
    SentFileStatus status = SentFileStatus::missing;
    SentEntries entries;
    // What is wrong, for damaged and unreadable files.
    std::string problem;
};

std::string sentEntriesFileText(const SentEntries& entries);

// Reads the text of a memory file; a damaged one gives an empty memory and the problem.
SentFileRead sentEntriesFromText(std::string_view text);

// A missing file is an empty memory and no problem.
SentFileRead readSentEntriesFile(const std::string& path);

// Writes beside `path` first and then renames over it, so a crash or a full disk mid-write
// leaves the old file as it was. A read-only file is left as it is. False, with the
// problem, when it could not.
bool writeSentEntriesFile(const SentEntries& entries, const std::string& path, std::string& problem);

}  // namespace vemra::tallymark::tallymarker::data
