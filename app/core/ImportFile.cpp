#include "app/core/ImportFile.h"

#include <stdexcept>

#include <fmt/format.h>

#include "app/core/ControlCharacters.h"
#include "engine/platform/FileUtils.h"

namespace vemra::tallymark::tallymarker::parsers {

ImportFile readImportFile(const std::string& path) {
    ImportFile file;
    const engine::FileUtils* files = engine::FileUtils::instance();
    if (files == nullptr || path.empty()) {
        return file;
    }
    // A regular file's size is known up front, so a huge one is refused before it is read;
    // a pipe's is only known once it has been read.
    if (files->fileExistsAt(path) && static_cast<std::uint64_t>(files->fileSize(path)) > kImportSizeLimit) {
        file.status = ImportStatus::tooLarge;
        return file;
    }
    engine::ResizableBufferAdapter<std::string> sink(file.bytes);
    const engine::ReadStatus status = files->readContents(path, sink);
    if (status != engine::ReadStatus::success) {
        std::string().swap(file.bytes);
        file.status =
            status == engine::ReadStatus::tooLarge ? ImportStatus::tooLarge : ImportStatus::unreadable;
        return file;
    }
    if (file.bytes.size() > kImportSizeLimit) {
        std::string().swap(file.bytes);
        file.status = ImportStatus::tooLarge;
        return file;
    }
    file.status = ImportStatus::read;
    return file;
}

void throwImportTooLarge(const std::string& path) {
    throw std::logic_error(fmt::format("The file '{}' is larger than 1 GiB, the most an import reads.",
                                       escapeControlCharacters(path)));
}

}  // namespace vemra::tallymark::tallymarker::parsers
