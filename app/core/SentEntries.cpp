/*
 * Numbers the equal entries of an export and compares those numbers with a remembered count per
 * identity. sentKeysOf makes the keys that both classify and recordSent take.
 */
#include "app/core/SentEntries.h"

#include <algorithm>
#include <unordered_map>

namespace vemra::tallymark::tallymarker::data {

namespace {

struct IdentityHash {
    std::size_t operator()(const EntryIdentity& identity) const {
        // Without the multiplication, identities whose two halves are equal would all hash to 0.
        return static_cast<std::size_t>(identity.low ^ (identity.high * 0x9E3779B97F4A7C15ULL));
    }
};

}  // namespace

std::vector<SentKey> sentKeysOf(const EntryList& entries) {
    std::vector<SentKey> keys;
    keys.reserve(entries.size());
    std::unordered_map<EntryIdentity, std::uint32_t, IdentityHash> seen;
    for (const auto& entry : entries) {
        const EntryIdentity& identity = entry->identity();
        // A new identity starts at 0 and is raised before use, so the list A, B, A gets the
        // occurrences 1, 1, 2.
        keys.push_back({identity, ++seen[identity]});
    }
    return keys;
}

SentClassification SentEntries::classify(std::span<const SentKey> keys) const {
    SentClassification result;
    result.sentBefore.reserve(keys.size());
    for (const SentKey& key : keys) {
        const auto found = _entries.find(key.identity);
        // With a count of 2, occurrences 1 and 2 were sent and occurrence 3 is new.
        const bool sent = found != _entries.end() && key.occurrence <= found->second.count;
        result.sentBefore.push_back(sent);
        if (sent) {
            ++result.sentBeforeCount;
            result.lastSent =
                std::max(result.lastSent.value_or(found->second.lastSent), found->second.lastSent);
        }
    }
    return result;
}

void SentEntries::recordSent(std::span<const SentKey> keys, SentTime when) {
    for (const SentKey& key : keys) {
        Remembered& remembered = _entries[key.identity];
        // The larger value, not a sum: sending occurrences 1 and 2 again leaves a count of 2.
        remembered.count = std::max(remembered.count, key.occurrence);
        // A clock set back does not move the remembered time back.
        remembered.lastSent = std::max(remembered.lastSent, when);
    }
}

}  // namespace vemra::tallymark::tallymarker::data
