#include "app/core/XmlParserRegistry.h"

#include <stdexcept>

#include <fmt/format.h>
#include <tinyxml2.h>

#include "app/core/DkpEntryParser.h"
#include "app/core/LootHistoryParser.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

// Nothing to read at all, as opposed to something that is not XML.
bool isAbsentDocument(tinyxml2::XMLError error) {
    switch (error) {
        case tinyxml2::XML_ERROR_FILE_NOT_FOUND:
        case tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED:
        case tinyxml2::XML_ERROR_FILE_READ_ERROR:
        case tinyxml2::XML_ERROR_EMPTY_DOCUMENT:
            return true;
        default:
            return false;
    }
}

[[noreturn]] void throwMissingFirstElement(const std::string& path) {
    throw std::logic_error(fmt::format("Missing first element of XML under path '{}'.", path));
}

ParseResult convertDocument(const tinyxml2::XMLDocument& document, tinyxml2::XMLError loadError,
                            const std::string& path, const NamesTableHolder* namesTable) {
    if (isAbsentDocument(loadError)) {
        throwMissingFirstElement(path);
    }
    if (loadError != tinyxml2::XML_SUCCESS) {
        throw std::logic_error(fmt::format("The file '{}' is not well-formed XML: {} at line {}.", path,
                                           document.ErrorName(), document.ErrorLineNum()));
    }
    // The root element decides, so a declaration, comments or a byte-order mark before it
    // do not hide a valid export.
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr) {
        throwMissingFirstElement(path);
    }
    const std::string_view rootName = root->Name();
    if (rootName == xmlTypeText(XmlType::dkpHistory)) {
        DkpEntryParser parser(namesTable);
        return parser.parse(root->FirstChild());
    }
    if (rootName == xmlTypeText(XmlType::lootHistory)) {
        LootHistoryParser parser(namesTable);
        return parser.parse(root->FirstChild());
    }
    throw std::logic_error(fmt::format("No parser for XML of type '{}' from file '{}'.", rootName, path));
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
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLError loadError = document.LoadFile(path.c_str());
    return convertDocument(document, loadError, path, _namesTable);
}

ParseResult XmlParserRegistry::parseText(std::string_view xml, const std::string& path) const {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLError loadError = document.Parse(xml.data(), xml.size());
    return convertDocument(document, loadError, path, _namesTable);
}

}  // namespace vemra::tallymark::tallymarker::parsers
