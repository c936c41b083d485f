/*
 * Reads an import whole, from a path or an open stream, and words the reason when that fails. Both
 * readers return a status with the bytes, and the bytes stay empty unless the status is `read`.
 * readImportText builds on the path reader and turns any other status into an exception carrying
 * the sentence from importFailureText.
 */
#include "app/core/ImportFile.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "app/core/ControlCharacters.h"
#include "engine/platform/FileUtils.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

// Works in two stages: a failed open leaves the first switch and is then told apart by its cause.
// A cause without a status of its own ends as notOpened.
ImportStatus statusOf(const engine::ReadOutcome& outcome) {
    switch (outcome.status) {
        case engine::ReadStatus::success:
            return ImportStatus::read;
        case engine::ReadStatus::notExists:
            return ImportStatus::noPath;
        case engine::ReadStatus::tooLarge:
            return ImportStatus::tooLarge;
        case engine::ReadStatus::readFailed:
            return ImportStatus::readFailed;
        case engine::ReadStatus::openFailed:
            break;
    }
    switch (outcome.openFailure) {
        case engine::OpenFailure::notFound:
            return ImportStatus::noSuchFile;
        case engine::OpenFailure::directory:
            return ImportStatus::folder;
        case engine::OpenFailure::accessDenied:
            return ImportStatus::noPermission;
        case engine::OpenFailure::none:
        case engine::OpenFailure::other:
            break;
    }
    return ImportStatus::notOpened;
}

}  // namespace

ImportFile readImportFile(const std::string& path) {
    ImportFile file;
    const engine::FileUtils* files = engine::FileUtils::instance();
    // The status is still its default, noPath, so an empty path needs no assignment.
    if (path.empty()) {
        return file;
    }
    if (files == nullptr) {
        file.status = ImportStatus::notOpened;
        return file;
    }
    engine::ResizableBufferAdapter<std::string> sink(file.bytes);
    file.status = statusOf(files->readFileAsGiven(path, sink, kImportSizeLimit));
    // A read that stopped early gives nothing: half a names table would silently leave the
    // rest of the players untranslated, half an export would drop entries unseen.
    if (file.status != ImportStatus::read) {
        // Swapping with a temporary releases the memory of a partial read, which may be large;
        // clear() would usually keep the capacity.
        std::string().swap(file.bytes);
    }
    return file;
}

// Read in chunks joined once the stream has ended: a growing text would copy itself again
// and again, seconds for an endless input.
ImportFile readImportStream(std::FILE* stream) {
    // One byte above the limit, so that an input of exactly 1 GiB can be told from a larger one.
    constexpr std::size_t kMostRead = static_cast<std::size_t>(kImportSizeLimit) + 1;
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    ImportFile file;
    std::vector<std::unique_ptr<char[]>> chunks;
    std::size_t total = 0;
    std::size_t inLastChunk = 0;
    for (;;) {
        // Left uninitialised, since only the bytes fread fills are used later.
        chunks.push_back(std::make_unique_for_overwrite<char[]>(kChunk));
        // Never zero, because reaching kMostRead returns below. After 1024 full chunks it is 1,
        // the single byte that shows the input is too large.
        const std::size_t wanted = std::min(kChunk, kMostRead - total);
        inLastChunk = std::fread(chunks.back().get(), 1, wanted, stream);
        total += inLastChunk;
        if (total == kMostRead) {
            file.status = ImportStatus::tooLarge;
            return file;
        }
        // fread gives less than asked only at the end of the stream or on an error; ferror after
        // the loop tells which.
        if (inLastChunk < wanted) {
            break;
        }
    }
    if (std::ferror(stream) != 0) {
        file.status = ImportStatus::readFailed;
        return file;
    }
    file.bytes.reserve(total);
    for (std::size_t index = 0; index < chunks.size(); ++index) {
        // All chunks before the last are full. An input of 2.5 MiB gives two full chunks and half
        // of a third; one of exactly 1 MiB gives a full chunk and an empty one.
        file.bytes.append(chunks[index].get(), index + 1 < chunks.size() ? kChunk : inLastChunk);
    }
    file.status = ImportStatus::read;
    return file;
}

std::string importFailureText(ImportStatus status, const std::string& name) {
    // Names may hold line breaks or other control characters, which would otherwise go into the
    // message raw.
    const std::string file = escapeControlCharacters(name);
    switch (status) {
        case ImportStatus::read:
            break;
        case ImportStatus::noPath:
            return "No file to import was named: the path is empty.";
        case ImportStatus::noSuchFile:
            return fmt::format("The file '{}' cannot be read: there is no such file.", file);
        case ImportStatus::folder:
            return fmt::format("The file '{}' cannot be read: it is a folder, not a file.", file);
        case ImportStatus::noPermission:
            return fmt::format("The file '{}' cannot be read: you have no permission to read it.", file);
        case ImportStatus::notOpened:
            return fmt::format("The file '{}' cannot be opened; the log gives the system's reason.", file);
        case ImportStatus::readFailed:
            return fmt::format(
                "The file '{}' could not be read to its end; the log gives the system's reason.", file);
        case ImportStatus::tooLarge:
            return fmt::format("The file '{}' is larger than 1 GiB, the most an import reads.", file);
    }
    return fmt::format("The file '{}' was read.", file);
}

std::string readImportText(const std::string& path) {
    ImportFile file = readImportFile(path);
    if (file.status != ImportStatus::read) {
        throw std::logic_error(importFailureText(file.status, path));
    }
    // The explicit move is needed: a member of a local is not moved by a plain return, and the
    // copy could be up to 1 GiB.
    return std::move(file.bytes);
}

}  // namespace vemra::tallymark::tallymarker::parsers
