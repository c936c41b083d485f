#include "engine/base/SAXParser.h"

#include <tinyxml2.h>

#include <cstring>
#include <vector>

namespace engine {

namespace {

class DelegatingVisitor final : public tinyxml2::XMLVisitor {
public:
    DelegatingVisitor(SAXDelegator& delegator, void* context) : delegator_(delegator), context_(context) {}

    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* first) override {
        attributes_.clear();
        for (const tinyxml2::XMLAttribute* a = first; a != nullptr; a = a->Next()) {
            attributes_.push_back(a->Name());
            attributes_.push_back(a->Value());
        }
        attributes_.push_back(nullptr);
        delegator_.startElement(context_, element.Name(), attributes_.data());
        return true;
    }

    bool VisitExit(const tinyxml2::XMLElement& element) override {
        delegator_.endElement(context_, element.Name());
        return true;
    }

    bool Visit(const tinyxml2::XMLText& text) override {
        const char* value = text.Value();
        delegator_.textHandler(context_, value, std::strlen(value));
        return true;
    }

private:
    SAXDelegator& delegator_;
    void* context_;
    std::vector<const char*> attributes_;
};

}  // namespace

bool SAXParser::parse(const char* bytes, std::size_t length, std::string& error) {
    tinyxml2::XMLDocument document;
    if (document.Parse(bytes, length) != tinyxml2::XML_SUCCESS) {
        error = document.ErrorStr();
        return false;
    }
    DelegatingVisitor visitor(delegator_, this);
    document.Accept(&visitor);
    return true;
}

}  // namespace engine
