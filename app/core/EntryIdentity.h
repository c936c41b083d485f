// What makes two history entries the same entry: their kind and the texts of all their
// fields, the ones no command uses (a points entry's timestamp and index, a loot entry's
// zone and boss) included, whatever order the fields stand in. Names are taken as the export
// writes them, before any translation, so a new names table changes no identity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tinyxml2.h>

namespace vemra::tallymark::tallymarker::data {

// A 128-bit hash of the entry's texts: far too wide for two different entries of a guild's
// histories to meet by chance.
struct EntryIdentity {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    friend bool operator==(const EntryIdentity&, const EntryIdentity&) = default;
    friend bool operator<(const EntryIdentity& left, const EntryIdentity& right) {
        return left.high != right.high ? left.high < right.high : left.low < right.low;
    }
};

// 32 lower-case hexadecimal digits, high half first.
std::string identityText(const EntryIdentity& identity);
// Empty unless `text` is exactly such 32 digits.
std::optional<EntryIdentity> identityFromText(std::string_view text);

// The identities of the records a history's entries give. A points entry whose players have
// values of their own gives several records; each has an identity of its own, from the
// entry's and its place among the entry's records.
class EntryIdentityBuilder {
public:
    // Reads the name and text of every child element of `entry`, of kind `kind`
    // ("historyentry", "lootentry"). Text pieces are joined with their references replaced;
    // text nested deeper is taken too.
    void startEntry(std::string_view kind, const tinyxml2::XMLElement& entry);
    // The identity of the entry's next record.
    EntryIdentity nextRecord();

private:
    // Views into the document, or into `_storage` for a text of several pieces or with
    // references; a deque, so growing it moves no text a view points into.
    std::vector<std::pair<std::string_view, std::string_view>> _fields;
    std::deque<std::string> _storage;
    std::string _canonical;
    std::uint64_t _recordIndex = 0;
};

}  // namespace vemra::tallymark::tallymarker::data
