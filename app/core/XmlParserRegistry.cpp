#include "app/core/XmlParserRegistry.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <tinyxml2.h>

#include "app/core/ControlCharacters.h"
#include "app/core/DkpEntryParser.h"
#include "app/core/ExportEncoding.h"
#include "app/core/LootHistoryParser.h"
#include "app/core/Utf8.h"
#include "app/core/XmlEpilog.h"
#include "engine/platform/Log.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

[[noreturn]] void throwMissingFirstElement(const ImportSource& source) {
    if (source.isFile()) {
        throw std::logic_error(fmt::format("Missing first element of XML under path '{}'.",
                                           escapeControlCharacters(source.name())));
    }
    throw std::logic_error(fmt::format("Missing first element of XML in {}.", source.phrase()));
}

int lineAt(std::string_view xml, std::size_t offset) {
    return 1 +
           static_cast<int>(std::count(xml.begin(), xml.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

[[noreturn]] void throwNotWellFormed(const ImportSource& source, std::string_view cause, int line) {
    throw std::logic_error(
        fmt::format("{} is not well-formed XML: {} at line {}.", source.sentenceStart(), cause, line));
}

// What the library's error means, as a reader of the file would put it.
std::string_view wordsFor(tinyxml2::XMLError error) {
    switch (error) {
        case tinyxml2::XML_ERROR_PARSING_ELEMENT:
            return "a tag that is cut short or badly written";
        case tinyxml2::XML_ERROR_PARSING_ATTRIBUTE:
            return "a badly written attribute (each needs a name, '=' and a value in quotes, once in a tag)";
        case tinyxml2::XML_ERROR_PARSING_TEXT:
            return "text that runs on to the end with no tag after it";
        case tinyxml2::XML_ERROR_PARSING_CDATA:
            return "a CDATA section with no ']]>' to close it";
        case tinyxml2::XML_ERROR_PARSING_COMMENT:
            return "a comment with no '-->' to close it";
        case tinyxml2::XML_ERROR_PARSING_DECLARATION:
            return "a declaration with no '?>' to close it";
        case tinyxml2::XML_ERROR_PARSING_UNKNOWN:
            return "markup beginning with '<!' that is not closed";
        case tinyxml2::XML_ERROR_MISMATCHED_ELEMENT:
            return "a closing tag that does not match the element it closes";
        case tinyxml2::XML_ERROR_PARSING:
            return "an element that is never closed, or a '<' that begins no tag";
        case tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED:
            return "elements nested too deeply to be read";
        default:
            return "markup that XML does not allow";
    }
}

// Entities are left in the texts; the parsers replace them field by field, so a reference
// to NUL cannot silently cut a name short. The library's own name of the error goes to the
// log only: the message says it in words.
void parseInto(tinyxml2::XMLDocument& document, std::string_view xml, const ImportSource& source) {
    const tinyxml2::XMLError error = document.Parse(xml.data(), xml.size());
    if (error == tinyxml2::XML_ERROR_EMPTY_DOCUMENT) {
        throwMissingFirstElement(source);
    }
    if (error != tinyxml2::XML_SUCCESS) {
        engine::writeLog("XmlParserRegistry: the XML library reports %s at line %d of %s",
                         document.ErrorName(), document.ErrorLineNum(), source.phrase().c_str());
        throwNotWellFormed(source, wordsFor(error), document.ErrorLineNum());
    }
}

// The library reads its input as a C string: whatever followed a NUL byte would be dropped
// unseen, by the pieces and the whole document alike.
void requireNoNul(std::string_view xml, const ImportSource& source) {
    if (const std::size_t nul = xml.find('\0'); nul != std::string_view::npos) {
        throwNotWellFormed(source, "a NUL byte", lineAt(xml, nul));
    }
}

// The library reads two pasted-together exports as one document; taking the first alone
// would drop the second without a word.
const tinyxml2::XMLElement& onlyRoot(const tinyxml2::XMLDocument& document, const ImportSource& source) {
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr) {
        throwMissingFirstElement(source);
    }
    if (const tinyxml2::XMLElement* second = root->NextSiblingElement()) {
        throwNotWellFormed(
            source, fmt::format("a second root element ('{}')", escapeControlCharacters(second->Name())),
            second->GetLineNum());
    }
    return *root;
}

void requireNothingAfterRoot(std::string_view xml, const ImportSource& source) {
    if (const std::optional<std::size_t> at = findContentAfterRoot(xml)) {
        throwNotWellFormed(
            source, fmt::format("{} after the root element's end", describeContentAfterRoot(xml.substr(*at))),
            lineAt(xml, *at));
    }
}

// The export as UTF-8: decoded into `decoded` when its declaration names a single-byte
// encoding, else `bytes` itself once every byte of it is found to be UTF-8.
std::string_view utf8TextOf(std::string_view bytes, const ImportSource& source, std::string& decoded) {
    const ExportEncoding encoding = declaredEncoding(bytes);
    if (encoding != ExportEncoding::utf8) {
        decoded = decodeToUtf8(bytes, encoding);
        return decoded;
    }
    if (const std::size_t bad = firstInvalidUtf8Byte(bytes); bad != std::string_view::npos) {
        throw std::logic_error(fmt::format(
            "{} is not UTF-8 text: line {} holds the byte 0x{:02X}, which UTF-8 does not allow "
            "there. Export it again, or name its encoding (ISO-8859-1 or Windows-1252) in its XML "
            "declaration.",
            source.sentenceStart(), lineAt(bytes, bad), static_cast<unsigned char>(bytes[bad])));
    }
    return bytes;
}

std::unique_ptr<IXmlParser> parserFor(XmlType type, const NamesTableHolder* namesTable) {
    if (type == XmlType::dkpHistory) {
        return std::make_unique<DkpEntryParser>(namesTable);
    }
    return std::make_unique<LootHistoryParser>(namesTable);
}

// What a piece of a plainly written export looks like: the root's tags with nothing in
// them, and the entry's closing tag that a piece is cut after.
struct PlainHistory {
    XmlType type;
    std::string openTag;
    std::string closeTag;
    std::string entryCloseTag;
};

const std::vector<PlainHistory>& plainHistories() {
    static const std::vector<PlainHistory> histories = [] {
        std::vector<PlainHistory> made;
        for (const XmlType type : kHistoryTypes) {
            const std::string root(xmlTypeText(type));
            made.push_back(
                {type, "<" + root + ">", "</" + root + ">", "</" + std::string(entryElementOf(type)) + ">"});
        }
        return made;
    }();
    return histories;
}

// A skipping search: every tag of an export begins with '<', so a search that stops at each
// one would take a tenth of the conversion.
bool contains(std::string_view text, std::string_view needle) {
    return std::search(text.begin(), text.end(),
                       std::boyer_moore_horspool_searcher(needle.begin(), needle.end())) != text.end();
}

std::string_view withoutTrailingWhiteSpace(std::string_view text) {
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

}  // namespace

XmlParserRegistry::XmlParserRegistry(const NamesTableHolder* namesTable, std::size_t pieceSize)
    : _namesTable(namesTable), _pieceSize(pieceSize) {}

ParseResult XmlParserRegistry::parseText(std::string_view xml, const ImportSource& source) const {
    RecordSink sink;
    ParseResult result;
    result.history = convert(xml, source, sink, result.warnings, result.historyWarnings);
    result.entries = sink.takeEntries();
    return result;
}

CommandsResult XmlParserRegistry::convertTextToCommands(std::string_view xml,
                                                        const ImportSource& source) const {
    CommandsResult result;
    // The commands of an export take about half its bytes, a little more when names grow in
    // translation. Reserving the whole size makes the text one allocation without a copy,
    // and costs no memory beyond the pages the commands touch.
    result.commands.reserve(xml.size() + 4096);
    CommandTextSink sink(result.commands);
    result.history = convert(xml, source, sink, result.warnings, result.historyWarnings);
    return result;
}

XmlType XmlParserRegistry::convert(std::string_view bytes, const ImportSource& source, IEntrySink& sink,
                                   std::vector<std::string>& warnings,
                                   std::vector<std::string>& historyWarnings) const {
    std::string decoded;
    const std::string_view xml = utf8TextOf(bytes, source, decoded);
    requireNoNul(xml, source);
    if (const std::optional<XmlType> history = convertInPieces(xml, sink, warnings, historyWarnings)) {
        return *history;
    }
    sink.clear();
    warnings.clear();
    historyWarnings.clear();
    ++_wholeDocumentConversions;
    return convertWhole(xml, source, sink, warnings, historyWarnings);
}

// Each piece is wrapped in the root's tags and parsed into one reused document, so the
// whole export never stands as one tree beside its output. Anything out of the plain way,
// a piece that does not parse, a second root or an error in an entry, sends the export to
// the whole-document conversion, which gives every error its text and line.
std::optional<XmlType> XmlParserRegistry::convertInPieces(std::string_view xml, IEntrySink& sink,
                                                          std::vector<std::string>& warnings,
                                                          std::vector<std::string>& historyWarnings) const {
    const std::string_view trimmed = withoutTrailingWhiteSpace(xml);
    const std::vector<PlainHistory>& histories = plainHistories();
    const auto plain = std::find_if(histories.begin(), histories.end(), [&](const PlainHistory& kind) {
        return trimmed.size() >= kind.openTag.size() + kind.closeTag.size() &&
               trimmed.starts_with(kind.openTag) && trimmed.ends_with(kind.closeTag);
    });
    if (plain == histories.end()) {
        return std::nullopt;
    }
    const std::string_view rootName = xmlTypeText(plain->type);
    const std::string_view body = trimmed.substr(
        plain->openTag.size(), trimmed.size() - plain->openTag.size() - plain->closeTag.size());
    // The root's closing tag inside the body would end a piece's root early, and the library
    // drops what follows it without an error.
    if (contains(body, std::string_view(plain->closeTag).substr(0, plain->closeTag.size() - 1))) {
        return std::nullopt;
    }
    const std::unique_ptr<IXmlParser> parser = parserFor(plain->type, _namesTable);
    tinyxml2::XMLDocument document(false, tinyxml2::PRESERVE_WHITESPACE);
    std::string piece;
    try {
        for (std::size_t start = 0; start < body.size();) {
            std::size_t end = body.size();
            if (body.size() - start > _pieceSize) {
                const std::size_t entryEnd = body.find(plain->entryCloseTag, start + _pieceSize);
                if (entryEnd != std::string_view::npos) {
                    end = entryEnd + plain->entryCloseTag.size();
                }
            }
            piece.assign(plain->openTag).append(body.substr(start, end - start)).append(plain->closeTag);
            if (document.Parse(piece.data(), piece.size()) != tinyxml2::XML_SUCCESS) {
                return std::nullopt;
            }
            const tinyxml2::XMLElement* root = document.RootElement();
            if (root == nullptr || root->NextSiblingElement() != nullptr || rootName != root->Name()) {
                return std::nullopt;
            }
            parser->convert(root->FirstChild(), sink, warnings);
            start = end;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    parser->finish(historyWarnings);
    return plain->type;
}

XmlType XmlParserRegistry::convertWhole(std::string_view xml, const ImportSource& source, IEntrySink& sink,
                                        std::vector<std::string>& warnings,
                                        std::vector<std::string>& historyWarnings) const {
    tinyxml2::XMLDocument document(false, tinyxml2::PRESERVE_WHITESPACE);
    parseInto(document, xml, source);
    // The root element decides, so a declaration, comments or a byte-order mark before it
    // do not hide a valid export.
    const tinyxml2::XMLElement& root = onlyRoot(document, source);
    requireNothingAfterRoot(xml, source);
    const std::optional<XmlType> history = historyOfRoot(root.Name());
    if (!history) {
        const std::string type = escapeControlCharacters(root.Name());
        throw std::logic_error(
            source.isFile() ? fmt::format("No parser for XML of type '{}' from file '{}'.", type,
                                          escapeControlCharacters(source.name()))
                            : fmt::format("No parser for XML of type '{}' from {}.", type, source.phrase()));
    }
    const std::unique_ptr<IXmlParser> parser = parserFor(*history, _namesTable);
    parser->convert(root.FirstChild(), sink, warnings);
    parser->finish(historyWarnings);
    return *history;
}

}  // namespace vemra::tallymark::tallymarker::parsers
