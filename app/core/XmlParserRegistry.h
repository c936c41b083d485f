// Converts the text of a history export with the parser its root element asks for, into
// records (the window, descriptions) or straight into command text (the converter). Reading
// the text is the step before (ImportFile.h), so a file and a paste convert alike.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/EntrySink.h"
#include "app/core/ImportSource.h"
#include "app/core/NamesTable.h"
#include "app/core/ParseResult.h"
#include "app/core/XmlType.h"

namespace vemra::tallymark::tallymarker::parsers {

// The command lines of a whole export, as joinCommands would write its records.
struct CommandsResult {
    std::string commands;
    std::vector<std::string> warnings;
    std::vector<std::string> historyWarnings;
    // The kind the root element gave.
    XmlType history = XmlType::dkpHistory;
};

class XmlParserRegistry {
public:
    // Large exports are parsed in pieces of about this many bytes, each cut after an entry.
    static constexpr std::size_t kDefaultPieceSize = std::size_t{128} * 1024;

    explicit XmlParserRegistry(const NamesTableHolder* namesTable, std::size_t pieceSize = kDefaultPieceSize);

    // The records of the export `xml`, whose `source` names it in messages. Throws
    // std::logic_error when the text holds no element, is not UTF-8 (nor decoded from the
    // ISO-8859-1 or Windows-1252 its declaration names), is not well-formed XML or has a root
    // no parser reads; the parsers' own errors pass through.
    ParseResult parseText(std::string_view xml, const ImportSource& source) const;

    // The same conversion written straight into command text, without records. On an error
    // nothing of the text is kept.
    CommandsResult convertTextToCommands(std::string_view xml, const ImportSource& source) const;

    // How many of this registry's conversions could not go piece by piece and read the export
    // as one document. Both ways give the same output, so only this shows which one ran.
    std::size_t wholeDocumentConversions() const { return _wholeDocumentConversions.load(); }

private:
    // Fills `sink` and the warnings, piece by piece when the export allows it, else from one
    // document of the whole text; the two give the same entries, warnings and errors.
    // Returns the kind of history the root element named.
    XmlType convert(std::string_view bytes, const ImportSource& source, IEntrySink& sink,
                    std::vector<std::string>& warnings, std::vector<std::string>& historyWarnings) const;
    std::optional<XmlType> convertInPieces(std::string_view xml, IEntrySink& sink,
                                           std::vector<std::string>& warnings,
                                           std::vector<std::string>& historyWarnings) const;
    XmlType convertWhole(std::string_view xml, const ImportSource& source, IEntrySink& sink,
                         std::vector<std::string>& warnings, std::vector<std::string>& historyWarnings) const;

    const NamesTableHolder* _namesTable;
    std::size_t _pieceSize;
    mutable std::atomic<std::size_t> _wholeDocumentConversions{0};
};

}  // namespace vemra::tallymark::tallymarker::parsers
