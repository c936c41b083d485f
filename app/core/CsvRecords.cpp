#include "app/core/CsvRecords.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

constexpr char kQuote = '"';

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

CsvRecordReader::CsvRecordReader(std::string_view text, char separator)
    : _text(text), _separator(separator) {}

bool CsvRecordReader::next(CsvRecord& record) {
    skipLineBreaks();
    if (_at == _text.size()) {
        return false;
    }
    record.fields.clear();
    record.line = _line;
    record.hasUnclosedQuote = false;
    while (true) {
        readField(record, record.fields.emplace_back());
        if (_at == _text.size() || _text[_at] != _separator) {
            return true;
        }
        ++_at;
    }
}

void CsvRecordReader::skipLineBreaks() {
    while (_at < _text.size() && isLineBreak(_text[_at])) {
        countLineBreak(_at);
        ++_at;
    }
}

void CsvRecordReader::readField(CsvRecord& record, std::string& field) {
    if (_at < _text.size() && _text[_at] == kQuote && !readQuoted(field)) {
        record.hasUnclosedQuote = true;
    }
    readUnquoted(field);
}

// What follows the closing quote up to the separator is kept as it stands, as spreadsheets
// read "a"b as ab.
bool CsvRecordReader::readQuoted(std::string& field) {
    const std::size_t lineBefore = _line;
    for (std::size_t at = _at + 1; at < _text.size(); ++at) {
        if (_text[at] != kQuote) {
            countLineBreak(at);
            field += _text[at];
            continue;
        }
        if (at + 1 < _text.size() && _text[at + 1] == kQuote) {
            field += kQuote;
            ++at;
            continue;
        }
        _at = at + 1;
        return true;
    }
    field.clear();
    _line = lineBefore;
    return false;
}

void CsvRecordReader::readUnquoted(std::string& field) {
    const std::size_t start = _at;
    while (_at < _text.size() && _text[_at] != _separator && !isLineBreak(_text[_at])) {
        ++_at;
    }
    field.append(_text.substr(start, _at - start));
}

void CsvRecordReader::countLineBreak(std::size_t at) {
    const char c = _text[at];
    if (c == '\n' || (c == '\r' && (at + 1 == _text.size() || _text[at + 1] != '\n'))) {
        ++_line;
    }
}

char findCsvSeparator(std::string_view text) {
    for (const char separator : {',', ';', '\t'}) {
        CsvRecordReader reader(text, separator);
        CsvRecord record;
        while (reader.next(record)) {
            if (record.fields.size() >= 2) {
                return separator;
            }
        }
    }
    return 0;
}

}  // namespace vemra::tallymark::tallymarker::parsers
