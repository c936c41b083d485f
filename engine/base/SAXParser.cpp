/*
 * Parses the whole text with tinyxml2 first. A visitor then walks the tree and turns each element
 * and text node into calls on the delegator. The names and values handed over point into the
 * document, which ends with parse(), so a delegator must copy what it wants to keep.
 */
#include "engine/base/SAXParser.h"

#include <tinyxml2.h>

#include <cstring>
#include <vector>

namespace engine {

namespace {

class DelegatingVisitor final : public tinyxml2::XMLVisitor {
public:
    DelegatingVisitor(SAXDelegator& delegator, void* context) : _delegator(delegator), _context(context) {}

    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* first) override {
        // One buffer serves all elements, so the attribute array is valid just until the next
        // start tag.
        _attributes.clear();
        for (const tinyxml2::XMLAttribute* a = first; a != nullptr; a = a->Next()) {
            _attributes.push_back(a->Name());
            _attributes.push_back(a->Value());
        }
        _attributes.push_back(nullptr);
        _delegator.startElement(_context, element.Name(), _attributes.data());
        // True lets the walk go on into the children.
        return true;
    }

    bool VisitExit(const tinyxml2::XMLElement& element) override {
        _delegator.endElement(_context, element.Name());
        return true;
    }

    bool Visit(const tinyxml2::XMLText& text) override {
        const char* value = text.Value();
        _delegator.textHandler(_context, value, std::strlen(value));
        return true;
    }

private:
    SAXDelegator& _delegator;
    void* _context;
    std::vector<const char*> _attributes;
};

}  // namespace

bool SAXParser::parse(const char* bytes, std::size_t length, std::string& error) {
    tinyxml2::XMLDocument document;
    if (document.Parse(bytes, length) != tinyxml2::XML_SUCCESS) {
        error = document.ErrorStr();
        return false;
    }
    DelegatingVisitor visitor(_delegator, this);
    document.Accept(&visitor);
    return true;
}

}  // namespace engine
