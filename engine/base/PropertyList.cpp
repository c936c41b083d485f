/*
 * Turns XML property lists into value trees and value trees into XML text. Reading is event
 * driven: SAXParser calls DictMaker, which keeps a stack of open containers and files each
 * finished value into the innermost one. Text gathers between a start and an end tag, so a plain
 * value comes into being at its end tag. The first structural fault is kept and stops further
 * filing, and the caller then gets an empty result. Writing recurses over the tree and builds
 * tinyxml2 nodes that the document owns until they are printed.
 */
#include "engine/base/PropertyList.h"

#include <tinyxml2.h>

#include <cstring>

#include "engine/base/NumberText.h"

namespace engine {

namespace {

bool named(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

const char* containerTag(DictMaker::ResultKind kind) {
    return kind == DictMaker::ResultKind::map ? "<dict>" : "<array>";
}

}  // namespace

// The state set here tells textHandler where the character data that follows belongs. Names
// without a branch, such as plist, true and false, set it to none, so their text is dropped.
void DictMaker::startElement(void*, const char* name, const char**) {
    if (named(name, "dict")) {
        openContainer(State::dict, name);
    } else if (named(name, "array")) {
        openContainer(State::array, name);
    } else if (named(name, "key")) {
        // Runs of one key are joined; the key of an earlier element is replaced.
        _currentKey.clear();
        _state = State::key;
    } else if (named(name, "integer")) {
        _state = State::integer;
    } else if (named(name, "real")) {
        _state = State::real;
    } else if (named(name, "string")) {
        _state = State::string;
    } else {
        _state = State::none;
    }
}

// Plain values are stored at their end tag, when all their text has come in. The state falls back
// to none after every element, so the white space between elements is not collected.
void DictMaker::endElement(void*, const char* name) {
    if (named(name, "dict") || named(name, "array")) {
        closeContainer();
    } else if (named(name, "true") || named(name, "false")) {
        store(Value(named(name, "true")), name);
    } else if (named(name, "string")) {
        store(Value(std::move(_currentText)), name);
        _currentText.clear();
    } else if (named(name, "integer")) {
        store(Value(static_cast<int>(integerFromText(_currentText))), name);
        _currentText.clear();
    } else if (named(name, "real")) {
        store(Value(doubleFromText(_currentText)), name);
        _currentText.clear();
    }
    _state = State::none;
}

// Appends rather than assigns, since one element can deliver several runs: the text 1 followed by
// a CDATA section holding 2 makes the integer 12.
void DictMaker::textHandler(void*, const char* text, std::size_t length) {
    switch (_state) {
        case State::key:
            _currentKey.append(text, length);
            break;
        case State::integer:
        case State::real:
        case State::string:
            _currentText.append(text, length);
            break;
        default:
            break;
    }
}

void DictMaker::openContainer(State kind, const char* name) {
    _state = kind;
    // After a fault no frame is pushed, and closeContainer pops none, so the two stay in step for
    // the rest of the walk.
    if (!_failure.empty()) {
        return;
    }
    const bool isDict = kind == State::dict;
    if (_containers.empty()) {
        if (_rootSeen) {
            fail(std::string("a second top-level <") + name + "> follows the root");
            return;
        }
        // Stays set after the root closes: the empty stack alone cannot tell a first container
        // from a second one.
        _rootSeen = true;
        const ResultKind found = isDict ? ResultKind::map : ResultKind::list;
        if (found != _wanted) {
            fail(std::string("the root is ") + containerTag(found) + " but " + containerTag(_wanted) +
                 " was asked for");
            return;
        }
        _containers.push_back(isDict ? Frame{&_rootMap, nullptr} : Frame{nullptr, &_rootList});
        return;
    }
    // While the new frame is open, additions go to it and not to the outer container, so the slot
    // the frame was reached through is not moved by growth.
    const Frame outer = _containers.back();
    Value* slot = nullptr;
    if (outer.list != nullptr) {
        slot = &outer.list->emplace_back();
    } else {
        // A repeated key finds its earlier entry; the reset replaces that value, so the new
        // container does not start with the old contents.
        slot = &(*outer.map)[_currentKey];
        *slot = Value();
    }
    _containers.push_back(isDict ? Frame{&slot->asValueMap(), nullptr}
                                 : Frame{nullptr, &slot->asValueVector()});
}

void DictMaker::closeContainer() {
    if (_failure.empty() && !_containers.empty()) {
        _containers.pop_back();
    }
}

// Files a finished value in the innermost open container. In a map a repeated key overwrites, so a
// key given first with 1 and then with 2 ends up as 2.
void DictMaker::store(Value value, const char* name) {
    if (!_failure.empty()) {
        return;
    }
    if (_containers.empty()) {
        fail(std::string("a <") + name + "> value lies outside any <dict> or <array>");
        return;
    }
    const Frame& inner = _containers.back();
    if (inner.list != nullptr) {
        inner.list->push_back(std::move(value));
    } else {
        (*inner.map)[_currentKey] = std::move(value);
    }
}

void DictMaker::fail(std::string reason) {
    if (_failure.empty()) {
        _failure = std::move(reason);
    }
}

// Moves the root out of the maker, so take the result once. A document without any container or
// value has no failure and gives an empty map.
ValueMap DictMaker::takeMap() { return _failure.empty() ? std::move(_rootMap) : ValueMap(); }

ValueVector DictMaker::takeList() { return _failure.empty() ? std::move(_rootList) : ValueVector(); }

namespace {

// Runs the reader; the maker's failure or the XML fault ends up in `failure`.
bool runReader(DictMaker& maker, const char* bytes, std::size_t length, std::string& failure) {
    failure.clear();
    if (length == 0) {
        return false;
    }
    SAXParser parser(maker);
    if (!parser.parse(bytes, length, failure)) {
        return false;
    }
    // Well-formed XML can still have the wrong structure for a property list; that fault comes
    // from the maker, not from the parser.
    failure = maker.failure();
    return failure.empty();
}

}  // namespace

ValueMap mapFromPropertyList(const char* bytes, std::size_t length, std::string& failure) {
    DictMaker maker(DictMaker::ResultKind::map);
    return runReader(maker, bytes, length, failure) ? maker.takeMap() : ValueMap();
}

ValueVector listFromPropertyList(const char* bytes, std::size_t length, std::string& failure) {
    DictMaker maker(DictMaker::ResultKind::list);
    return runReader(maker, bytes, length, failure) ? maker.takeList() : ValueVector();
}

namespace {

// Declared ahead because dictElement and arrayElement call it and it calls them, one round of
// recursion for each level of nesting.
tinyxml2::XMLElement* elementFor(tinyxml2::XMLDocument& document, const Value& value);

// NewElement takes the node from the document, which frees it together with its other nodes, so
// nothing here deletes one.
tinyxml2::XMLElement* textElement(tinyxml2::XMLDocument& document, const char* name,
                                  const std::string& text) {
    tinyxml2::XMLElement* element = document.NewElement(name);
    element->SetText(text.c_str());
    return element;
}

tinyxml2::XMLElement* dictElement(tinyxml2::XMLDocument& document, const ValueMap& map) {
    tinyxml2::XMLElement* dict = document.NewElement("dict");
    for (const auto& [key, value] : map) {
        dict->InsertEndChild(textElement(document, "key", key));
        if (tinyxml2::XMLElement* child = elementFor(document, value)) {
            dict->InsertEndChild(child);
        }
    }
    return dict;
}

tinyxml2::XMLElement* arrayElement(tinyxml2::XMLDocument& document, const ValueVector& list) {
    tinyxml2::XMLElement* array = document.NewElement("array");
    for (const Value& value : list) {
        if (tinyxml2::XMLElement* child = elementFor(document, value)) {
            array->InsertEndChild(child);
        }
    }
    return array;
}

// Null for the kinds a property list has no element for.
tinyxml2::XMLElement* elementFor(tinyxml2::XMLDocument& document, const Value& value) {
    switch (value.type()) {
        case Value::Type::map:
            return dictElement(document, value.asValueMap());
        case Value::Type::vector:
            return arrayElement(document, value.asValueVector());
        case Value::Type::integer:
            return textElement(document, "integer", value.asString());
        case Value::Type::floatingPoint:
        case Value::Type::doublePrecision:
            return textElement(document, "real", value.asString());
        case Value::Type::string:
            return textElement(document, "string", value.asString());
        // A boolean is carried by the tag name alone; endElement reads it back from there.
        case Value::Type::boolean:
            return document.NewElement(value.asBool() ? "true" : "false");
        default:
            return nullptr;
    }
}

// The declaration, the property-list DOCTYPE and the "plist" element the root goes into.
tinyxml2::XMLElement* startDocument(tinyxml2::XMLDocument& document) {
    document.InsertEndChild(document.NewDeclaration());
    document.InsertEndChild(
        document.NewUnknown("DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\""));
    tinyxml2::XMLElement* plist = document.NewElement("plist");
    plist->SetAttribute("version", "1.0");
    document.InsertEndChild(plist);
    return plist;
}

std::string printed(const tinyxml2::XMLDocument& document) {
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // The printer's size counts its terminating zero.
    return std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
}

}  // namespace

std::string propertyListText(const ValueMap& map) {
    tinyxml2::XMLDocument document;
    startDocument(document)->InsertEndChild(dictElement(document, map));
    return printed(document);
}

std::string propertyListText(const ValueVector& list) {
    tinyxml2::XMLDocument document;
    startDocument(document)->InsertEndChild(arrayElement(document, list));
    return printed(document);
}

}  // namespace engine
