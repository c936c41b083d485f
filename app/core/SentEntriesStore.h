// The memory of entries sent as one program run uses it: read from its file on first use,
// written back after every change, and every problem with the file handed out once, for
// the log. A problem never stops an import: an unreadable memory counts every entry as new,
// and one that cannot be written is kept until the program ends.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/core/SentEntries.h"
#include "app/core/SentEntriesFile.h"

namespace vemra::tallymark::tallymarker::data {

// The memory's file name in the per-user folder.
inline constexpr const char* kSentEntriesFileName = "sent-entries.txt";

class SentEntriesStore {
public:
    explicit SentEntriesStore(std::string path);

    // `kSentEntriesFileName` in the engine's per-user writable folder.
    static std::string defaultPath();

    const std::string& path() const { return _path; }

    SentClassification classify(std::span<const SentKey> keys);
    // Remembers the entries as sent at `when` and writes the file.
    void recordSent(std::span<const SentKey> keys, SentTime when);

    // The problems not handed out yet, each a sentence naming the file.
    std::vector<std::string> takeProblems();

private:
    void loadOnce();
    void save();

    std::string _path;
    bool _loaded = false;
    // A damaged or unreadable file is moved aside before the first write, not overwritten.
    bool _setAsideBeforeWriting = false;
    bool _writingFailed = false;
    SentEntries _entries;
    std::vector<std::string> _problems;
};

}  // namespace vemra::tallymark::tallymarker::data
