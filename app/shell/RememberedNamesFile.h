// Where the names file imported last lies, kept in a small file of the per-user folder so that
// the next start reads the same table again. The path is written percent-encoded, so any bytes
// a file name may hold (not UTF-8, line breaks, quotes) come back unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemra::tallymark::scenes {

class RememberedNamesFile {
public:
    // `directory` is the folder the store lives in, with or without a final slash.
    explicit RememberedNamesFile(const std::string& directory);

    // The remembered path; nothing when none is remembered yet, or when the store cannot be
    // read or is damaged (both logged).
    std::optional<std::string> recall() const;
    // Replaces the remembered path in one step: written beside the store, then renamed over
    // it, so a crash leaves the old path or the new one. Makes the folder when it has gone.
    // False, logged, when it cannot be.
    bool remember(const std::string& namesPath) const;

    const std::string& storePath() const { return _storePath; }

private:
    std::string _directory;
    std::string _storePath;
};

// The store's whole text for a path, and the path back from such a text; nothing for a text
// that is not one (a damaged or foreign file).
std::string rememberedNamesText(std::string_view namesPath);
std::optional<std::string> pathFromRememberedNamesText(std::string_view text);

}  // namespace vemra::tallymark::scenes
