// The text encoding of an export. The commands are UTF-8, and on Windows the clipboard's
// UTF-16 conversion garbles what is not, so an export is either UTF-8 or says in its XML
// declaration that it is one of the single-byte encodings below, and is decoded from it.
#pragma once

#include <string>
#include <string_view>

namespace vemra::tallymark::tallymarker::parsers {

enum class ExportEncoding { utf8, iso88591, windows1252 };

// The encoding the declaration at the start of `xml` names, compared without regard to case;
// UTF-8 when there is no declaration, no encoding in it, or one not decoded here.
ExportEncoding declaredEncoding(std::string_view xml);

// `bytes` of a single-byte encoding in UTF-8. The five bytes Windows-1252 leaves undefined
// become the C1 controls of their values, as Windows itself decodes them.
std::string decodeToUtf8(std::string_view bytes, ExportEncoding encoding);

}  // namespace vemra::tallymark::tallymarker::parsers
