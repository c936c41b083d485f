// Loads a history export and runs the parser its root element asks for, into records (the
// window, descriptions) or straight into command text (the converter).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/EntrySink.h"
#include "app/core/NamesTable.h"
#include "app/core/ParseResult.h"

namespace vemra::tallymark::tallymarker::parsers {

enum class XmlType : std::int32_t {
    dkpHistory = 0,
    lootHistory = 1,
};

// "dkphistory", "loothistory", and "unknown" for any other value.
std::string_view xmlTypeText(XmlType type);

// The command lines of a whole export, as joinCommands would write its records.
struct CommandsResult {
    std::string commands;
    std::vector<std::string> warnings;
    std::vector<std::string> historyWarnings;
};

class XmlParserRegistry {
public:
    // Large exports are parsed in pieces of about this many bytes, each cut after an entry.
    static constexpr std::size_t kDefaultPieceSize = std::size_t{128} * 1024;

    explicit XmlParserRegistry(const NamesTableHolder* namesTable, std::size_t pieceSize = kDefaultPieceSize);

    // Throws std::logic_error when the file holds no element, is not UTF-8 (nor decoded from
    // the ISO-8859-1 or Windows-1252 its declaration names), is not well-formed XML or has a
    // root no parser reads; the parsers' own errors pass through.
    ParseResult parse(const std::string& path) const;

    // The same for an export already in memory; `path` only names it in messages.
    ParseResult parseText(std::string_view xml, const std::string& path) const;

    // The same conversions written straight into command text, without records. On an error
    // nothing of the text is kept.
    CommandsResult convertToCommands(const std::string& path) const;
    CommandsResult convertTextToCommands(std::string_view xml, const std::string& path) const;

    // How many of this registry's conversions could not go piece by piece and read the export
    // as one document. Both ways give the same output, so only this shows which one ran.
    std::size_t wholeDocumentConversions() const { return _wholeDocumentConversions.load(); }

private:
    // Fills `sink` and the warnings, piece by piece when the export allows it, else from one
    // document of the whole text; the two give the same entries, warnings and errors.
    void convert(std::string_view bytes, const std::string& path, IEntrySink& sink,
                 std::vector<std::string>& warnings, std::vector<std::string>& historyWarnings) const;
    bool convertInPieces(std::string_view xml, IEntrySink& sink, std::vector<std::string>& warnings,
                         std::vector<std::string>& historyWarnings) const;
    void convertWhole(std::string_view xml, const std::string& path, IEntrySink& sink,
                      std::vector<std::string>& warnings, std::vector<std::string>& historyWarnings) const;

    const NamesTableHolder* _namesTable;
    std::size_t _pieceSize;
    mutable std::atomic<std::size_t> _wholeDocumentConversions{0};
};

}  // namespace vemra::tallymark::tallymarker::parsers
