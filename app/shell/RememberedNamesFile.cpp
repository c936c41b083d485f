/*
 * Keeps one path between runs as a header line and a percent-encoded line. Remembering encodes the
 * path, writes it to a second file and renames that over the store; recalling checks existence and
 * size, reads the text and decodes it strictly. A store that fails a check yields no path at all,
 * never a partly decoded one. Encoder and decoder share one set of plain characters, so they must
 * change together.
 */
#include "app/shell/RememberedNamesFile.h"

#include <cstddef>
#include <cstdint>

#include "app/core/ControlCharacters.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace vemra::tallymark::scenes {

namespace {

constexpr const char* kStoreName = "remembered-names.txt";
// The first line names the format, so that a store of another program or a later version
// is passed over instead of read as a path.
constexpr std::string_view kHeader = "Pointbridge remembered names file 1\n";
// Far above any path a system allows (Windows: 32767 UTF-16 units, each at most three UTF-8
// bytes, each at most three characters encoded); a bigger store is damaged.
constexpr std::int64_t kMaxStoreBytes = std::int64_t{512} * 1024;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Kept as they are, so a store stays readable for someone who looks: letters, digits and the
// punctuation of ordinary paths. Everything else, '%' and every byte above ASCII included,
// is encoded.
bool keptAsIs(unsigned char byte) {
    // Taking a character out of this set makes the decoder reject stores that already hold it
    // unencoded. Adding one is harmless to old stores, since its %XX form still decodes.
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) {
        return true;
    }
    switch (byte) {
        case '/':
        case '\\':
        case ':':
        case '.':
        case '-':
        case '_':
        case '~':
            return true;
        default:
            return false;
    }
}

// Only the upper-case digits the encoder writes are accepted; -1 marks everything else.
int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

std::string withFinalSlash(const std::string& directory) {
    // An empty directory stays empty, so the store path is relative instead of pointing at the
    // root.
    if (directory.empty() || directory.back() == '/' || directory.back() == '\\') {
        return directory;
    }
    return directory + "/";
}

}  // namespace

std::string rememberedNamesText(std::string_view namesPath) {
    std::string text(kHeader);
    for (const char character : namesPath) {
        // Unsigned, because a negative char would index outside the digit table. Byte 0xE9 gives
        // indices 14 and 9, written as %E9; a space becomes %20.
        const auto byte = static_cast<unsigned char>(character);
        if (keptAsIs(byte)) {
            text += character;
        } else {
            text += '%';
            text += kHexDigits[byte >> 4];
            text += kHexDigits[byte & 0x0F];
        }
    }
    text += '\n';
    return text;
}

std::optional<std::string> pathFromRememberedNamesText(std::string_view text) {
    if (!text.starts_with(kHeader) || !text.ends_with('\n')) {
        return std::nullopt;
    }
    // Leaves out the final line break. The header ends in one too, so a header alone passes the
    // check above; the length then wraps round to the largest value, substr() clamps it to
    // nothing, and the empty test rejects the text.
    const std::string_view encoded = text.substr(kHeader.size(), text.size() - kHeader.size() - 1);
    if (encoded.empty()) {
        return std::nullopt;
    }
    std::string path;
    for (std::size_t at = 0; at < encoded.size(); ++at) {
        const char character = encoded[at];
        if (keptAsIs(static_cast<unsigned char>(character))) {
            path += character;
            continue;
        }
        // An escape needs three characters counted from here, so a text ending in "%4" is rejected
        // before the digits are read past the end.
        if (character != '%' || encoded.size() - at < 3) {
            return std::nullopt;
        }
        const int high = hexValue(encoded[at + 1]);
        const int low = hexValue(encoded[at + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        path += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own step passes the '%'.
        at += 2;
    }
    return path;
}

// The store path is built from _directory, so that member must stay declared first.
RememberedNamesFile::RememberedNamesFile(const std::string& directory)
    : _directory(withFinalSlash(directory)), _storePath(_directory + kStoreName) {}

std::optional<std::string> RememberedNamesFile::recall() const {
    engine::FileUtils* files = engine::FileUtils::instance();
    if (files == nullptr || !files->fileExistsAt(_storePath)) {
        return std::nullopt;
    }
    // Checked before reading, so an oversized file is never loaded. The longest Windows path needs
    // 32767 * 3 * 3 = 294903 characters, well below the limit of 524288.
    if (files->fileSize(_storePath) > kMaxStoreBytes) {
        engine::writeLog(
            "RememberedNamesFile::recall: '%s' is larger than %lld bytes; it is damaged and passed over",
            _storePath.c_str(), static_cast<long long>(kMaxStoreBytes));
        return std::nullopt;
    }
    std::string text;
    engine::ResizableBufferAdapter<std::string> buffer(text);
    if (files->readContents(_storePath, buffer) != engine::ReadStatus::success) {
        engine::writeLog("RememberedNamesFile::recall: '%s' cannot be read; no names file is remembered",
                         _storePath.c_str());
        return std::nullopt;
    }
    std::optional<std::string> path = pathFromRememberedNamesText(text);
    if (!path) {
        engine::writeLog(
            "RememberedNamesFile::recall: '%s' is damaged (not a remembered path); it is passed over",
            _storePath.c_str());
    }
    return path;
}

bool RememberedNamesFile::remember(const std::string& namesPath) const {
    engine::FileUtils* files = engine::FileUtils::instance();
    if (files == nullptr) {
        // The path is escaped for the log because a file name may hold line breaks.
        engine::writeLog("RememberedNamesFile::remember: no file service; '%s' is not remembered",
                         tallymarker::parsers::escapeControlCharacters(namesPath).c_str());
        return false;
    }
    const std::string newStore = _storePath + ".new";
    if (!files->createDirectory(_directory) ||
        !files->writeString(rememberedNamesText(namesPath), newStore)) {
        return false;
    }
    // The old store stays untouched until this rename; if it fails, the new file is removed and
    // the old path remains remembered.
    if (!files->renameFile(newStore, _storePath)) {
        files->removeFile(newStore);
        return false;
    }
    return true;
}

}  // namespace vemra::tallymark::scenes
