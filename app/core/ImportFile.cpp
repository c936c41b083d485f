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
    // The read stops one byte past the limit, so a device that never ends (/dev/zero) or a
    // huge pipe costs no more than the limit.
    engine::ResizableBufferAdapter<std::string> sink(file.bytes);
    const engine::ReadStatus status = files->readContents(path, sink, kImportSizeLimit);
    if (status != engine::ReadStatus::success) {
        std::string().swap(file.bytes);
        file.status =
            status == engine::ReadStatus::tooLarge ? ImportStatus::tooLarge : ImportStatus::unreadable;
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
