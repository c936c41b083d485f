// Cutting CSV text into records and fields as spreadsheets write them (RFC 4180): a field
// that starts with a double quote runs to the next lone quote and may hold the separator,
// line breaks and "" for one quote. Lines end at CR, LF or CR LF, and a run of line breaks is
// one break, so blank lines give no record.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vemra::tallymark::tallymarker::parsers {

struct CsvRecord {
    // n separators give n + 1 fields, empty ones included; never empty.
    std::vector<std::string> fields;
    // The line the record starts on, counted as editors count lines (blank lines included).
    std::size_t line = 0;
    // A field opened a quote that nothing closed; that field was read as it stands, quote
    // included, up to the next separator or line break, so one stray quote cannot swallow the
    // rest of the file.
    bool hasUnclosedQuote = false;
};

class CsvRecordReader {
public:
    // `text` must outlive the reader.
    CsvRecordReader(std::string_view text, char separator);

    // Fills `record` with the next record; false when there is none left.
    bool next(CsvRecord& record);

private:
    void skipLineBreaks();
    void readField(CsvRecord& record, std::string& field);
    // Reads the quoted field starting at the opening quote; false, with nothing consumed, when
    // no quote closes it.
    bool readQuoted(std::string& field);
    void readUnquoted(std::string& field);
    void countLineBreak(std::size_t at);

    std::string_view _text;
    char _separator;
    std::size_t _at = 0;
    std::size_t _line = 1;
};

// The separator of a file, decided once for all its records: ',' when a record has a comma
// between fields; else ';' when one has a semicolon; else '\t' when one has a tab; else 0,
// when no record has two fields.
char findCsvSeparator(std::string_view text);

}  // namespace vemra::tallymark::tallymarker::parsers
