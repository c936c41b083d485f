/*
 * Walks CSV text with one cursor, _at, while _line follows it for messages. next() skips line
 * breaks, then reads fields until one ends at something other than a separator. findCsvSeparator()
 * runs trial readers of its own over the text, so it disturbs no other reader.
 */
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
    // Taken before the fields are read, because a quoted field may hold line breaks that move
    // _line on.
    record.line = _line;
    record.hasUnclosedQuote = false;
    // The fields' strings are reused from record to record, so a row costs no allocation.
    std::size_t fields = 0;
    while (true) {
        if (fields == record.fields.size()) {
            record.fields.emplace_back();
        }
        std::string& field = record.fields[fields++];
        field.clear();
        readField(record, field);
        if (_at == _text.size() || _text[_at] != _separator) {
            // Drops fields left from a longer record before: after a row of three, a row of two
            // would keep the old third one.
            record.fields.resize(fields);
            return true;
        }
        // A separator at the very end still opens a field: "a," gives "a" and an empty one.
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
    // A failed readQuoted leaves _at on the quote, so readUnquoted then takes the quote as plain
    // text.
    if (_at < _text.size() && _text[_at] == kQuote && !readQuoted(field)) {
        record.hasUnclosedQuote = true;
    }
    readUnquoted(field);
}

// What follows the closing quote up to the separator is kept as it stands, as spreadsheets
// read "a"b as ab.
bool CsvRecordReader::readQuoted(std::string& field) {
    const std::size_t lineBefore = _line;
    for (std::size_t at = _at + 1;;) {
        const std::size_t quote = _text.find(kQuote, at);
        if (quote == std::string_view::npos) {
            field.clear();
            // Line breaks before a doubled quote may have been counted already; readUnquoted will
            // stop at the first of them, and they are counted again from there.
            _line = lineBefore;
            return false;
        }
        for (std::size_t inside = at; inside < quote; ++inside) {
            countLineBreak(inside);
        }
        field.append(_text.substr(at, quote - at));
        // A doubled quote stands for one and the field goes on: "a""b" is read as a"b.
        if (quote + 1 < _text.size() && _text[quote + 1] == kQuote) {
            field += kQuote;
            at = quote + 2;
            continue;
        }
        _at = quote + 1;
        return true;
    }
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

// Quoted separators do not count: for "a,b";c the comma trial finds one field and the semicolon
// trial two, so ';' is returned.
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
