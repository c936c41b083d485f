// The engine's event-based XML reader: reports start tags, end tags and runs of character
// data, in document order, to a delegator.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

class SAXDelegator {
public:
    virtual ~SAXDelegator() = default;
    // `attributes` holds name, value, name, value, ... and ends with a null pointer.
    virtual void startElement(void* context, const char* name, const char** attributes) = 0;
    virtual void endElement(void* context, const char* name) = 0;
    virtual void textHandler(void* context, const char* text, std::size_t length) = 0;
};

// Built on tinyxml2: the document is parsed whole first, then walked. So a delegator hears
// nothing from a document that is not well-formed; entities arrive already replaced, a
// byte-order mark is skipped, comments, declarations and processing instructions are not
// reported, and CDATA sections arrive as character data of their own run.
class SAXParser {
public:
    explicit SAXParser(SAXDelegator& delegator) : _delegator(delegator) {}

    // False with the XML library's description of the fault (naming the line) when the
    // bytes are not a well-formed document.
    bool parse(const char* bytes, std::size_t length, std::string& error);

private:
    SAXDelegator& _delegator;
};

}  // namespace engine
