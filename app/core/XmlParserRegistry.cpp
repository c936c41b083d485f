#include "app/core/XmlParserRegistry.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>
#include <tinyxml2.h>

#include "app/core/ControlCharacters.h"
#include "app/core/DkpEntryParser.h"
#include "app/core/ExportEncoding.h"
#include "app/core/ImportFile.h"
#include "app/core/LootHistoryParser.h"
#include "app/core/Utf8.h"
#include "app/core/XmlEpilog.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

[[noreturn]] void throwMissingFirstElement(const std::string& path) {
    throw std::logic_error(
        fmt::format("Missing first element of XML under path '{}'.", escapeControlCharacters(path)));
}

int lineAt(std::string_view xml, std::size_t offset) {
    return 1 +
           static_cast<int>(std::count(xml.begin(), xml.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

[[noreturn]] void throwNotWellFormed(const std::string& path, std::string_view cause, int line) {
    throw std::logic_error(fmt::format("The file '{}' is not well-formed XML: {} at line {}.",
                                       escapeControlCharacters(path), cause, line));
}

// Entities are left in the texts; the parsers replace them field by field, so a reference
// to NUL cannot silently cut a name short.
void parseInto(tinyxml2::XMLDocument& document, std::string_view xml, const std::string& path) {
    // The library reads its input as a C string: whatever followed a NUL byte would be
    // dropped unseen.
    if (const std::size_t nul = xml.find('\0'); nul != std::string_view::npos) {
        throwNotWellFormed(path, "a NUL byte", lineAt(xml, nul));
    }
    const tinyxml2::XMLError error = document.Parse(xml.data(), xml.size());
    if (error == tinyxml2::XML_ERROR_EMPTY_DOCUMENT) {
        throwMissingFirstElement(path);
    }
    if (error != tinyxml2::XML_SUCCESS) {
        throwNotWellFormed(path, document.ErrorName(), document.ErrorLineNum());
    }
}

// The library reads two pasted-together exports as one document; taking the first alone
// would drop the second without a word.
const tinyxml2::XMLElement& onlyRoot(const tinyxml2::XMLDocument& document, const std::string& path) {
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr) {
        throwMissingFirstElement(path);
    }
    if (const tinyxml2::XMLElement* second = root->NextSiblingElement()) {
        throwNotWellFormed(
            path, fmt::format("a second root element ('{}')", escapeControlCharacters(second->Name())),
            second->GetLineNum());
    }
    return *root;
}

void requireNothingAfterRoot(std::string_view xml, const std::string& path) {
    if (const std::optional<std::size_t> at = findContentAfterRoot(xml)) {
        throwNotWellFormed(
            path, fmt::format("{} after the root element's end", describeContentAfterRoot(xml.substr(*at))),
            lineAt(xml, *at));
    }
}

// The export as UTF-8: decoded into `decoded` when its declaration names a single-byte
// encoding, else `bytes` itself once every byte of it is found to be UTF-8.
std::string_view utf8TextOf(std::string_view bytes, const std::string& path, std::string& decoded) {
    const ExportEncoding encoding = declaredEncoding(bytes);
    if (encoding != ExportEncoding::utf8) {
        decoded = decodeToUtf8(bytes, encoding);
        return decoded;
    }
    if (const std::size_t bad = firstInvalidUtf8Byte(bytes); bad != std::string_view::npos) {
        throw std::logic_error(fmt::format(
            "The file '{}' is not UTF-8 text: line {} holds the byte 0x{:02X}, which UTF-8 does not allow "
            "there. Export it again, or name its encoding (ISO-8859-1 or Windows-1252) in its XML "
            "declaration.",
            escapeControlCharacters(path), lineAt(bytes, bad), static_cast<unsigned char>(bytes[bad])));
    }
    return bytes;
}

std::unique_ptr<IXmlParser> parserFor(std::string_view rootName, const NamesTableHolder* namesTable) {
    if (rootName == xmlTypeText(XmlType::dkpHistory)) {
        return std::make_unique<DkpEntryParser>(namesTable);
    }
    if (rootName == xmlTypeText(XmlType::lootHistory)) {
        return std::make_unique<LootHistoryParser>(namesTable);
    }
    return nullptr;
}

// What a piece of a plainly written export looks like: the root's tags with nothing in
// them, and the entry's closing tag that a piece is cut after.
struct PlainHistory {
    std::string_view openTag;
    std::string_view closeTag;
    std::string_view entryCloseTag;
};

constexpr PlainHistory kPlainHistories[] = {
    {"<dkphistory>", "</dkphistory>", "</historyentry>"},
    {"<loothistory>", "</loothistory>", "</lootentry>"},
};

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

std::string_view xmlTypeText(XmlType type) {
    switch (type) {
        case XmlType::dkpHistory:
            return "dkphistory";
        case XmlType::lootHistory:
            return "loothistory";
    }
    return "unknown";
}

XmlParserRegistry::XmlParserRegistry(const NamesTableHolder* namesTable, std::size_t pieceSize)
    : _namesTable(namesTable), _pieceSize(pieceSize) {}

ParseResult XmlParserRegistry::parse(const std::string& path) const {
    ImportFile file = readImportFile(path);
    if (file.status == ImportStatus::tooLarge) {
        throwImportTooLarge(path);
    }
    return parseText(file.bytes, path);
}

ParseResult XmlParserRegistry::parseText(std::string_view xml, const std::string& path) const {
    RecordSink sink;
    ParseResult result;
    convert(xml, path, sink, result.warnings, result.historyWarnings);
    result.entries = sink.takeEntries();
    return result;
}

CommandsResult XmlParserRegistry::convertToCommands(const std::string& path) const {
    ImportFile file = readImportFile(path);
    if (file.status == ImportStatus::tooLarge) {
        throwImportTooLarge(path);
    }
    return convertTextToCommands(file.bytes, path);
}

CommandsResult XmlParserRegistry::convertTextToCommands(std::string_view xml, const std::string& path) const {
    CommandsResult result;
    // The commands of an export take about half its bytes, a little more when names grow in
    // translation. Reserving the whole size makes the text one allocation without a copy,
    // and costs no memory beyond the pages the commands touch.
    result.commands.reserve(xml.size() + 4096);
    CommandTextSink sink(result.commands);
    convert(xml, path, sink, result.warnings, result.historyWarnings);
    return result;
}

void XmlParserRegistry::convert(std::string_view bytes, const std::string& path, IEntrySink& sink,
                                std::vector<std::string>& warnings,
                                std::vector<std::string>& historyWarnings) const {
    std::string decoded;
    const std::string_view xml = utf8TextOf(bytes, path, decoded);
    if (convertInPieces(xml, sink, warnings, historyWarnings)) {
        return;
    }
    sink.clear();
    warnings.clear();
    historyWarnings.clear();
    ++_wholeDocumentConversions;
    convertWhole(xml, path, sink, warnings, historyWarnings);
}

// Each piece is wrapped in the root's tags and parsed into one reused document, so the
// whole export never stands as one tree beside its output. Anything out of the plain way,
// a piece that does not parse, a second root or an error in an entry, sends the export to
// the whole-document conversion, which gives every error its text and line.
bool XmlParserRegistry::convertInPieces(std::string_view xml, IEntrySink& sink,
                                        std::vector<std::string>& warnings,
                                        std::vector<std::string>& historyWarnings) const {
    const std::string_view trimmed = withoutTrailingWhiteSpace(xml);
    const auto plain =
        std::find_if(std::begin(kPlainHistories), std::end(kPlainHistories), [&](const auto& kind) {
            return trimmed.size() >= kind.openTag.size() + kind.closeTag.size() &&
                   trimmed.starts_with(kind.openTag) && trimmed.ends_with(kind.closeTag);
        });
    if (plain == std::end(kPlainHistories) || xml.find('\0') != std::string_view::npos) {
        return false;
    }
    const std::string_view rootName = plain->openTag.substr(1, plain->openTag.size() - 2);
    const std::string_view body = trimmed.substr(
        plain->openTag.size(), trimmed.size() - plain->openTag.size() - plain->closeTag.size());
    // The root's closing tag inside the body would end a piece's root early, and the library
    // drops what follows it without an error.
    if (contains(body, plain->closeTag.substr(0, plain->closeTag.size() - 1))) {
        return false;
    }
    const std::unique_ptr<IXmlParser> parser = parserFor(rootName, _namesTable);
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
                return false;
            }
            const tinyxml2::XMLElement* root = document.RootElement();
            if (root == nullptr || root->NextSiblingElement() != nullptr || rootName != root->Name()) {
                return false;
            }
            parser->convert(root->FirstChild(), sink, warnings);
            start = end;
        }
    } catch (const std::exception&) {
        return false;
    }
    parser->finish(historyWarnings);
    return true;
}

void XmlParserRegistry::convertWhole(std::string_view xml, const std::string& path, IEntrySink& sink,
                                     std::vector<std::string>& warnings,
                                     std::vector<std::string>& historyWarnings) const {
    tinyxml2::XMLDocument document(false, tinyxml2::PRESERVE_WHITESPACE);
    parseInto(document, xml, path);
    // The root element decides, so a declaration, comments or a byte-order mark before it
    // do not hide a valid export.
    const tinyxml2::XMLElement& root = onlyRoot(document, path);
    requireNothingAfterRoot(xml, path);
    const std::unique_ptr<IXmlParser> parser = parserFor(root.Name(), _namesTable);
    if (!parser) {
        throw std::logic_error(fmt::format("No parser for XML of type '{}' from file '{}'.",
                                           escapeControlCharacters(root.Name()),
                                           escapeControlCharacters(path)));
    }
    parser->convert(root.FirstChild(), sink, warnings);
    parser->finish(historyWarnings);
}

}  // namespace vemra::tallymark::tallymarker::parsers
