#include "app/core/XmlParserRegistry.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>
#include <tinyxml2.h>

#include "app/core/ControlCharacters.h"
#include "app/core/DkpEntryParser.h"
#include "app/core/ImportFile.h"
#include "app/core/LootHistoryParser.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

[[noreturn]] void throwMissingFirstElement(const std::string& path) {
    throw std::logic_error(
        fmt::format("Missing first element of XML under path '{}'.", escapeControlCharacters(path)));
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
        throwNotWellFormed(path, "a NUL byte",
                           1 + static_cast<int>(std::count(
                                   xml.begin(), xml.begin() + static_cast<std::ptrdiff_t>(nul), '\n')));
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

ParseResult convertDocument(const tinyxml2::XMLDocument& document, const std::string& path,
                            const NamesTableHolder* namesTable) {
    // The root element decides, so a declaration, comments or a byte-order mark before it
    // do not hide a valid export.
    const tinyxml2::XMLElement& root = onlyRoot(document, path);
    const std::string_view rootName = root.Name();
    if (rootName == xmlTypeText(XmlType::dkpHistory)) {
        DkpEntryParser parser(namesTable);
        return parser.parse(root.FirstChild());
    }
    if (rootName == xmlTypeText(XmlType::lootHistory)) {
        LootHistoryParser parser(namesTable);
        return parser.parse(root.FirstChild());
    }
    throw std::logic_error(fmt::format("No parser for XML of type '{}' from file '{}'.",
                                       escapeControlCharacters(rootName), escapeControlCharacters(path)));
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

XmlParserRegistry::XmlParserRegistry(const NamesTableHolder* namesTable) : _namesTable(namesTable) {}

ParseResult XmlParserRegistry::parse(const std::string& path) const {
    ImportFile file = readImportFile(path);
    if (file.status == ImportStatus::tooLarge) {
        throwImportTooLarge(path);
    }
    tinyxml2::XMLDocument document(false, tinyxml2::PRESERVE_WHITESPACE);
    parseInto(document, file.bytes, path);
    // The document holds its own copy; the file's bytes need not stay beside it.
    std::string().swap(file.bytes);
    return convertDocument(document, path, _namesTable);
}

ParseResult XmlParserRegistry::parseText(std::string_view xml, const std::string& path) const {
    tinyxml2::XMLDocument document(false, tinyxml2::PRESERVE_WHITESPACE);
    parseInto(document, xml, path);
    return convertDocument(document, path, _namesTable);
}

}  // namespace vemra::tallymark::tallymarker::parsers
