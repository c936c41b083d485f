/*
 * Looks up chat names by in-game name in a hash index built once, when the table is constructed.
 * The constructor takes over the entries, sizes the slots and puts each row in through index;
 * findDiscordName later walks the same probe path, so both must use the same hash and step.
 * translateName and NameTranslator reach the table through its holder and fall back to the name
 * they were given. NameTranslator also counts lookups and hits, from which warnWhenNothingMatched
 * decides whether to warn.
 */
#include "app/core/NamesTable.h"

#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "app/core/BotMisreading.h"
#include "app/core/ControlCharacters.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

// memcpy because the bytes of a name need not be aligned for Word. The result is widened to 64
// bits, which lets loadShort shift a 32-bit word up by 32.
template <typename Word>
std::uint64_t load(const char* bytes) noexcept {
    Word value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Short names in one or two fixed-size loads: variable-length copies would cost a call.
std::uint64_t loadShort(const char* bytes, std::size_t size) noexcept {
    // For 4 to 7 bytes the two loads overlap but cover every byte: size 5 reads bytes 0-3 and 1-4.
    if (size >= 4) {
        return load<std::uint32_t>(bytes) | (load<std::uint32_t>(bytes + size - 4) << 32);
    }
    // For 1 to 3 bytes the three picks cover the whole name, repeating some: size 2 takes bytes 0,
    // 1 and 1. The size must not be 0, which hashName handles earlier.
    const auto first = static_cast<unsigned char>(bytes[0]);
    const auto middle = static_cast<unsigned char>(bytes[size / 2]);
    const auto last = static_cast<unsigned char>(bytes[size - 1]);
    return first | (static_cast<std::uint64_t>(middle) << 8) | (static_cast<std::uint64_t>(last) << 16);
}

std::uint64_t mix(std::uint64_t hash, std::uint64_t word) noexcept {
    constexpr std::uint64_t kOdd = 0xD6E8FEB86659FD93ULL;
    hash = (hash ^ word) * kOdd;
    // Multiplication carries differences only towards higher bits, while the slot is chosen by the
    // low bits, so the high half is folded down.
    return hash ^ (hash >> 32);
}

// Doubling from 16 keeps the count a power of two, as the probe masks require, and at least twice
// the entries: 9 entries need 18 and get 32 slots.
std::size_t slotCountFor(std::size_t entries) {
    std::size_t count = 16;
    while (count < 2 * entries) {
        count *= 2;
    }
    return count;
}

}  // namespace

// _slots is sized from the member _entries because the parameter has been moved from by then; this
// relies on _entries being declared first.
NamesTable::NamesTable(std::vector<std::unique_ptr<data::NameTranslationEntry>> entries)
    : _entries(std::move(entries)), _slots(slotCountFor(_entries.size())) {
    for (const auto& entry : _entries) {
        index(*entry);
        _anyDiscordNameNeedsCheck = _anyDiscordNameNeedsCheck ||
                                    containsControlCharacter(entry->discordName()) ||
                                    findMisreading(entry->discordName()).has_value();
    }
}

// Reads the name eight bytes at a time; the head and tail words overlap for short names.
std::uint64_t NamesTable::hashName(std::string_view name) noexcept {
    constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ULL;
    const char* bytes = name.data();
    const std::size_t size = name.size();
    std::uint64_t hash = kSeed ^ size;
    if (size == 0) {
        return hash;
    }
    if (size >= 8) {
        // Stops short of the last word, which is loaded from the end of the name: size 12 reads
        // bytes 0-7 here and 4-11 below.
        for (std::size_t at = 0; at + 8 < size; at += 8) {
            hash = mix(hash, load<std::uint64_t>(bytes + at));
        }
        return mix(hash, load<std::uint64_t>(bytes + size - 8));
    }
    return mix(hash, loadShort(bytes, size));
}

void NamesTable::index(const data::NameTranslationEntry& entry) {
    const std::size_t mask = _slots.size() - 1;
    // The loop has no bound of its own: it ends because at least half of the slots stay empty.
    for (std::size_t at = hashName(entry.inGameName()) & mask;; at = (at + 1) & mask) {
        Slot& slot = _slots[at];
        if (slot.discordName == nullptr) {
            slot = {entry.inGameName(), &entry.discordName()};
            return;
        }
        // A repeated in-game name is dropped, so the first row wins.
        if (slot.inGameName == entry.inGameName()) {
            return;
        }
    }
}

const std::string* NamesTable::findDiscordName(std::string_view inGameName) const {
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t at = hashName(inGameName) & mask;; at = (at + 1) & mask) {
        const Slot& slot = _slots[at];
        // An empty slot ends the search, since index would have used it for this name; its null
        // discordName is then the answer.
        if (slot.discordName == nullptr || slot.inGameName == inGameName) {
            return slot.discordName;
        }
    }
}

NamesTableHolder& processNamesTable() {
    static NamesTableHolder holder;
    return holder;
}

std::string translateName(std::string_view name, const NamesTableHolder* holder) {
    if (name.empty() || holder == nullptr || !*holder) {
        return std::string(name);
    }
    const std::string* discordName = (*holder)->findDiscordName(name);
    return discordName != nullptr ? *discordName : std::string(name);
}

NameTranslator::NameTranslator(const NamesTableHolder* holder) : _holder(holder) {}

std::string_view NameTranslator::operator()(std::string_view name) {
    if (name.empty() || _holder == nullptr || !*_holder) {
        return name;
    }
    ++_lookedUp;
    const std::string* discordName = (*_holder)->findDiscordName(name);
    if (discordName == nullptr) {
        return name;
    }
    ++_found;
    // The view points into the table's entry and lasts only until the table is replaced.
    return *discordName;
}

void NameTranslator::warnWhenNothingMatched(std::vector<std::string>& warnings) const {
    // A nonzero _lookedUp also means the holder had a table when a name was looked up; the message
    // below reads that table's size, so it must still be in place.
    if (_lookedUp == 0 || _found != 0) {
        return;
    }
    warnings.push_back(
        fmt::format("Not one of the {} player names in the export is an in-game name of the names "
                    "table ({} rows), so every player keeps the name the export gives.",
                    _lookedUp, (*_holder)->entries().size()));
}

}  // namespace vemra::tallymark::tallymarker::parsers
