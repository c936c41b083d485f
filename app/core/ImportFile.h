// Reading an import (an export XML or a names CSV) whole through the engine's file utilities,
// so regular files, pipes and FIFOs read alike, with one size limit for both kinds.
#pragma once

#include <cstdint>
#include <string>

namespace vemra::tallymark::tallymarker::parsers {

// Far above any real export, far below what would exhaust the memory of a desktop.
inline constexpr std::uint64_t kImportSizeLimit = std::uint64_t{1} << 30;

enum class ImportStatus { read, unreadable, tooLarge };

struct ImportFile {
    ImportStatus status = ImportStatus::unreadable;
    std::string bytes;
};

// An unreadable file leaves the cause in the log (no such file, a directory, no permission,
// ...) and gives no bytes; so does one above kImportSizeLimit.
ImportFile readImportFile(const std::string& path);

// The error for a file above the limit, naming the file and the limit.
[[noreturn]] void throwImportTooLarge(const std::string& path);

}  // namespace vemra::tallymark::tallymarker::parsers
