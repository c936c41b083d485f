// The records the conversion produces: points awards, looted items and names-table rows.
// Each yields one bot command line (what goes on the clipboard) and a description (what
// goes to the log). Records are immutable once built.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/ReasonKind.h"

namespace vemra::tallymark::tallymarker::data {

class DataEntry {
public:
    DataEntry() = default;
    DataEntry(const DataEntry&) = delete;
    DataEntry& operator=(const DataEntry&) = delete;
    virtual ~DataEntry() = default;

    virtual std::string command() const;
    virtual std::string description() const;

    // Append the same texts to `out`; joining many records this way builds one buffer.
    virtual void appendCommand(std::string& out) const = 0;
    virtual void appendDescription(std::string& out) const = 0;
};

using EntryList = std::vector<std::unique_ptr<DataEntry>>;

class DkpEntry final : public DataEntry {
public:
    DkpEntry(std::int16_t value, std::vector<std::string> players, ReasonKind reason);

    std::int16_t value() const { return value_; }
    const std::vector<std::string>& players() const { return players_; }
    ReasonKind reason() const { return reason_; }

    void appendCommand(std::string& out) const override;
    void appendDescription(std::string& out) const override;

private:
    std::int16_t value_;
    std::vector<std::string> players_;
    ReasonKind reason_;
};

class LootEntry final : public DataEntry {
public:
    LootEntry(std::string player, std::string itemName, std::uint32_t itemId, std::string zone,
              std::string boss, std::uint64_t timestamp, std::int16_t cost);

    const std::string& player() const { return player_; }
    const std::string& itemName() const { return itemName_; }
    std::uint32_t itemId() const { return itemId_; }
    const std::string& zone() const { return zone_; }
    const std::string& boss() const { return boss_; }
    std::uint64_t timestamp() const { return timestamp_; }
    std::int16_t cost() const { return cost_; }

    void appendCommand(std::string& out) const override;
    void appendDescription(std::string& out) const override;

private:
    std::string player_;
    std::string itemName_;
    std::uint32_t itemId_;
    std::string zone_;
    std::string boss_;
    std::uint64_t timestamp_;
    std::int16_t cost_;
};

class NameTranslationEntry final : public DataEntry {
public:
    NameTranslationEntry(std::string discordName, std::string inGameName);

    const std::string& discordName() const { return discordName_; }
    const std::string& inGameName() const { return inGameName_; }

    // A names row is no bot command: it appends nothing.
    void appendCommand(std::string& out) const override;
    void appendDescription(std::string& out) const override;

private:
    std::string discordName_;
    std::string inGameName_;
};

}  // namespace vemra::tallymark::tallymarker::data
