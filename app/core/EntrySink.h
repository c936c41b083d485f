// Where a history parser hands what it read from each entry: the record sink builds the
// records the window and the descriptions use, the command sink writes the command lines
// straight into one text. Texts are views into the document or the names table, valid only
// during the call.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/core/DataEntry.h"
#include "app/core/EntryIdentity.h"
#include "app/core/ReasonKind.h"

namespace vemra::tallymark::tallymarker::parsers {

class IEntrySink {
public:
    virtual ~IEntrySink() = default;

    // Called with each entry element before the records it gives; `kind` is the element's
    // name. Only sinks that keep entry identities look at it.
    virtual void startEntry(std::string_view /*kind*/, const tinyxml2::XMLElement& /*entry*/) {}

    virtual void addPoints(std::span<const std::string_view> players, std::int16_t value,
                           data::ReasonKind reason) = 0;
    virtual void addLoot(std::string_view player, std::string_view itemName, std::uint32_t itemId,
                         std::string_view zone, std::string_view boss, std::uint64_t timestamp,
                         std::int16_t cost) = 0;
    // Forgets everything added since construction.
    virtual void clear() = 0;
};

class RecordSink final : public IEntrySink {
public:
    void addPoints(std::span<const std::string_view> players, std::int16_t value,
                   data::ReasonKind reason) override;
    void addLoot(std::string_view player, std::string_view itemName, std::uint32_t itemId,
                 std::string_view zone, std::string_view boss, std::uint64_t timestamp,
                 std::int16_t cost) override;
    void startEntry(std::string_view kind, const tinyxml2::XMLElement& entry) override {
        _identities.startEntry(kind, entry);
    }
    void clear() override { _entries.clear(); }

    data::EntryList takeEntries() { return std::move(_entries); }

private:
    data::EntryList _entries;
    data::EntryIdentityBuilder _identities;
};

// Appends to `text`, which may already hold something (a reserved buffer, say).
class CommandTextSink final : public IEntrySink {
public:
    explicit CommandTextSink(std::string& text) : _text(text), _start(text.size()) {}

    void addPoints(std::span<const std::string_view> players, std::int16_t value,
                   data::ReasonKind reason) override;
    void addLoot(std::string_view player, std::string_view itemName, std::uint32_t itemId,
                 std::string_view zone, std::string_view boss, std::uint64_t timestamp,
                 std::int16_t cost) override;
    void clear() override { _text.resize(_start); }

private:
    std::string& _text;
    std::size_t _start;
};

}  // namespace vemra::tallymark::tallymarker::parsers
