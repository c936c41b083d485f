// Runs the parser of the requested kind over the text of a CSV import. Reading the text is the
// step before (ImportFile.h), so a file and a paste import alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/DataEntry.h"
#include "app/core/ImportSource.h"
#include "app/core/NamesTable.h"

namespace vemra::tallymark::tallymarker::parsers {

enum class CsvType : std::int32_t {
    namesTranslation = 0,
};

// "namesTranslation", and "unknown" for any other value.
std::string_view csvTypeText(CsvType type);

class CsvParserRegistry {
public:
    explicit CsvParserRegistry(NamesTableHolder* namesTable);

    // `source` names the text in messages. Throws std::logic_error when the text is empty or
    // when no parser reads `type`; the parser's own errors pass through. Warnings about
    // doubtful rows are appended to `warnings` when it is given.
    data::EntryList parse(const std::string& text, const ImportSource& source, CsvType type,
                          std::vector<std::string>* warnings = nullptr) const;

private:
    NamesTableHolder* _namesTable;
};

}  // namespace vemra::tallymark::tallymarker::parsers
