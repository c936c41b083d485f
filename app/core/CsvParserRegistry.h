// Reads a CSV import and runs the parser for the requested kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/DataEntry.h"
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

    // The file is read through engine::FileUtils. Throws std::logic_error when it is missing,
    // unreadable, empty or above the import size limit, or when no parser reads `type`.
    // Warnings about doubtful rows are appended to `warnings` when it is given.
    data::EntryList parse(const std::string& path, CsvType type,
                          std::vector<std::string>* warnings = nullptr) const;

private:
    NamesTableHolder* _namesTable;
};

}  // namespace vemra::tallymark::tallymarker::parsers
