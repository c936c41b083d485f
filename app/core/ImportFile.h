// The step before the registries: reading an import (an export XML or a names CSV) whole,
// with one size limit for both kinds and for every way in. The result is a value that names
// its cause, so the message can say why a file was not read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vemra::tallymark::tallymarker::parsers {

// Far above any real export, far below what would exhaust the memory of a desktop.
inline constexpr std::uint64_t kImportSizeLimit = std::uint64_t{1} << 30;

enum class ImportStatus {
    read,
    noPath,        // the path is empty
    noSuchFile,    // nothing by that name, or a folder on the way is missing
    folder,        // the path names a folder
    noPermission,  // the system refuses to open it for reading
    notOpened,     // it could not be opened for another reason, which the log gives
    readFailed,    // reading stopped before the end
    tooLarge,      // above kImportSizeLimit
};

struct ImportFile {
    ImportStatus status = ImportStatus::noPath;
    // Empty unless the status is `read`.
    std::string bytes;
};

// Reads `path` as it is given: a relative path is taken from the working directory, never
// through the file utilities' search paths. Regular files, pipes and FIFOs read alike; the
// system's own reason for a failure goes to the log.
ImportFile readImportFile(const std::string& path);

// Reads `stream` to its end; a stream that gives more than the limit stops one byte past it,
// so an endless one ends too.
ImportFile readImportStream(std::FILE* stream);

// The sentence that says why `name` (a path, or "-" for standard input) was not read, for a
// status other than `read`.
std::string importFailureText(ImportStatus status, const std::string& name);

// The bytes of the file; throws std::logic_error with importFailureText when it was not read.
std::string readImportText(const std::string& path);

}  // namespace vemra::tallymark::tallymarker::parsers
