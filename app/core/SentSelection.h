// What an import puts on the clipboard once the memory of entries sent has been asked: all
// entries, or only the new ones, as command lines beside the keys of their entries, so each
// part that goes out can be recorded as sent by itself.
#pragma once

#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "app/core/DataEntry.h"
#include "app/core/MessageParts.h"
#include "app/core/SentEntries.h"

namespace vemra::tallymark::tallymarker::data {

struct SelectedEntries {
    // One command line per entry chosen, in list order.
    std::string commands;
    // The key of the entry of each line.
    std::vector<SentKey> keys;
};

// `keys` and `classified` belong to `entries` (sentKeysOf, SentEntries::classify). With
// `onlyNew`, the entries sent before are left out.
SelectedEntries selectEntries(const EntryList& entries, std::span<const SentKey> keys,
                              const SentClassification& classified, bool onlyNew);

// The keys of the entries whose lines `part` of `selected.commands` holds.
std::span<const SentKey> keysOfPart(const SelectedEntries& selected, const MessagePart& part);

// "14 Dec 2026, 21:03": how the question about entries sent before names a time.
std::string sentTimeText(const std::tm& time);
// The same in the computer's local time.
std::string localSentTimeText(SentTime when);

}  // namespace vemra::tallymark::tallymarker::data
