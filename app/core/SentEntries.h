// The memory of the history entries put on the clipboard, so a second import of a growing
// history can leave out what the chat has had already. An export holds equal entries as
// often as they happened, so the memory is a multiset: it counts how many of the equal
// entries of an export were sent, and the first that many of them count as sent again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/core/DataEntry.h"
#include "app/core/EntryIdentity.h"

namespace vemra::tallymark::tallymarker::data {

// When entries were put on the clipboard: seconds since 1970-01-01 00:00 UTC.
using SentTime = std::int64_t;

// One entry of one export: its identity, and which of the export's equal entries it is,
// counted from 1 in list order.
struct SentKey {
    EntryIdentity identity;
    std::uint32_t occurrence = 1;
};

// The keys of `entries`, one per record, in list order.
std::vector<SentKey> sentKeysOf(const EntryList& entries);

struct SentClassification {
    // One flag per key classified: true when that entry was put on the clipboard before.
    std::vector<bool> sentBefore;
    std::size_t sentBeforeCount = 0;
    // The latest time one of the entries sent before was put on the clipboard.
    std::optional<SentTime> lastSent;

    std::size_t entryCount() const { return sentBefore.size(); }
    std::size_t newCount() const { return sentBefore.size() - sentBeforeCount; }
};

class SentEntries {
public:
    struct Remembered {
        std::uint32_t count = 0;
        SentTime lastSent = 0;
    };

    SentClassification classify(std::span<const SentKey> keys) const;
    // These entries went on the clipboard at `when`: afterwards each counts as sent, and so
    // do the equal entries before it in its export.
    void recordSent(std::span<const SentKey> keys, SentTime when);

    bool empty() const { return _entries.empty(); }
    const std::map<EntryIdentity, Remembered>& entries() const { return _entries; }
    // For reading a memory file.
    void remember(const EntryIdentity& identity, Remembered remembered) { _entries[identity] = remembered; }

private:
    std::map<EntryIdentity, Remembered> _entries;
};

}  // namespace vemra::tallymark::tallymarker::data
