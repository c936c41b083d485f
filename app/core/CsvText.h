// The names CSV's bytes as UTF-8 text, from whatever a spreadsheet or an editor saved: UTF-8
// with or without a byte-order mark, UTF-16 with a mark (a spreadsheet's "Unicode text"), or
// Windows-1252 (a spreadsheet's "CSV" on Windows) when the bytes are not UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vemra::tallymark::tallymarker::parsers {

enum class CsvEncoding { utf8, windows1252, utf16LittleEndian, utf16BigEndian };

struct CsvText {
    std::string utf8;
    // What the bytes were read as, so the caller can say so when it was a guess.
    CsvEncoding encoding = CsvEncoding::utf8;
};

// A leading byte-order mark is dropped. Bytes without a mark are UTF-8 when every byte is
// part of a well-formed UTF-8 sequence, else Windows-1252.
//
// Throws std::logic_error for bytes that are no text this reads: UTF-16 without a mark (NUL
// bytes in every other place), UTF-16 with a broken character (half a surrogate pair, an odd
// last byte), or non-UTF-8 bytes holding one of the five bytes Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D), which say the file is in some other code page: read as
// Windows-1252 its names would be wrong, not one of them untranslated.
CsvText decodeCsvText(std::string_view bytes);

}  // namespace vemra::tallymark::tallymarker::parsers
