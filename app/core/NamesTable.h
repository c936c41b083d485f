// The names table: which chat name belongs to which in-game character name. Built by a names
// import and replaced as a whole by the next one; the XML parsers read it through the holder
// so a replacement is seen at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/DataEntry.h"

namespace vemra::tallymark::tallymarker::parsers {

class NamesTable {
public:
    explicit NamesTable(std::vector<std::unique_ptr<data::NameTranslationEntry>> entries);

    NamesTable(const NamesTable&) = delete;
    NamesTable& operator=(const NamesTable&) = delete;

    const std::vector<std::unique_ptr<data::NameTranslationEntry>>& entries() const { return _entries; }

    // The chat name of the first row whose in-game name equals `inGameName` byte for byte;
    // null when no row does.
    const std::string* findDiscordName(std::string_view inGameName) const;

    // Lets the parsers check a history's raw names once instead of every translated one: true
    // when a chat name holds a control character or a text the bot would misread.
    bool anyDiscordNameNeedsCheck() const { return _anyDiscordNameNeedsCheck; }

private:
    // An open-addressing index over the in-game names: the conversion looks up every player
    // of every entry, so a probe must cost a few loads, not a division and a node chase.
    struct Slot {
        std::string_view inGameName;
        const std::string* discordName = nullptr;
    };

    static std::uint64_t hashName(std::string_view name) noexcept;
    void index(const data::NameTranslationEntry& entry);

    std::vector<std::unique_ptr<data::NameTranslationEntry>> _entries;
    // Views into the entries' own strings, which never move: the records are immutable and
    // owned through pointers. The size is a power of two, at most half full.
    std::vector<Slot> _slots;
    bool _anyDiscordNameNeedsCheck = false;
};

// Null until the first names import.
using NamesTableHolder = std::unique_ptr<NamesTable>;

// The program's one names table, alive until the process ends.
NamesTableHolder& processNamesTable();

// The chat name for an in-game name, or the name unchanged when there is no table or no row
// for it. The empty name is never translated.
std::string translateName(std::string_view name, const NamesTableHolder* holder);

// translateName for the names of one conversion, without copying: the result views the
// table's chat name or the name itself. Counts what it looked up, so the conversion can say
// when a names table matched not one player (a table of the wrong file, or wrong columns).
class NameTranslator {
public:
    explicit NameTranslator(const NamesTableHolder* holder);

    std::string_view operator()(std::string_view name);

    // Adds a warning when a table is present, names were looked up and none was in it.
    void warnWhenNothingMatched(std::vector<std::string>& warnings) const;

private:
    const NamesTableHolder* _holder;
    std::size_t _lookedUp = 0;
    std::size_t _found = 0;
};

}  // namespace vemra::tallymark::tallymarker::parsers
