// The records the conversion produces: points awards, looted items and names-table rows.
// Each yields one bot command line (what goes on the clipboard) and a description (what
// goes to the log). Records are immutable once built.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/EntryIdentity.h"
#include "app/core/ReasonKind.h"

namespace vemra::tallymark::tallymarker::data {

class DataEntry {
public:
    DataEntry() = default;
    explicit DataEntry(EntryIdentity identity) : _identity(identity) {}
    DataEntry(const DataEntry&) = delete;
    DataEntry& operator=(const DataEntry&) = delete;
    virtual ~DataEntry() = default;

    virtual std::string command() const;
    virtual std::string description() const;

    // Append the same texts to `out`; joining many records this way builds one buffer.
    virtual void appendCommand(std::string& out) const = 0;
    virtual void appendDescription(std::string& out) const = 0;

    // Which history entry the record comes from (zero for records not read from one).
    const EntryIdentity& identity() const { return _identity; }

private:
    EntryIdentity _identity;
};

using EntryList = std::vector<std::unique_ptr<DataEntry>>;

class DkpEntry final : public DataEntry {
public:
    DkpEntry(std::int16_t value, std::vector<std::string> players, ReasonKind reason,
             EntryIdentity identity = {});

    std::int16_t value() const { return _value; }
    const std::vector<std::string>& players() const { return _players; }
    ReasonKind reason() const { return _reason; }

    void appendCommand(std::string& out) const override;
    void appendDescription(std::string& out) const override;

private:
    std::int16_t _value;
    std::vector<std::string> _players;
    ReasonKind _reason;
};

class LootEntry final : public DataEntry {
public:
    LootEntry(std::string player, std::string itemName, std::uint32_t itemId, std::string zone,
              std::string boss, std::uint64_t timestamp, std::int16_t cost, EntryIdentity identity = {});

    const std::string& player() const { return _player; }
    const std::string& itemName() const { return _itemName; }
    std::uint32_t itemId() const { return _itemId; }
    const std::string& zone() const { return _zone; }
    const std::string& boss() const { return _boss; }
    std::uint64_t timestamp() const { return _timestamp; }
    std::int16_t cost() const { return _cost; }

    void appendCommand(std::string& out) const override;
    void appendDescription(std::string& out) const override;

private:
    std::string _player;
    std::string _itemName;
    std::uint32_t _itemId;
    std::string _zone;
    std::string _boss;
    std::uint64_t _timestamp;
    std::int16_t _cost;
};

class NameTranslationEntry final : public DataEntry {
public:
    NameTranslationEntry(std::string discordName, std::string inGameName);

    const std::string& discordName() const { return _discordName; }
    const std::string& inGameName() const { return _inGameName; }

    // A names row is no bot command: it appends nothing.
    void appendCommand(std::string& out) const override;
    void appendDescription(std::string& out) const override;

private:
    std::string _discordName;
    std::string _inGameName;
};

}  // namespace vemra::tallymark::tallymarker::data
