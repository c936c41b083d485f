// Property lists (the XML form, version 1.0): reading a document into a value map or a
// value vector, and writing one back.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/SAXParser.h"
#include "engine/base/Value.h"

namespace engine {

// Builds a map or a list from the events of SAXParser. Malformed structure (a root of the
// other kind, a second top-level container, a value outside any container) marks the
// result failed instead of touching a container that is not there.
class DictMaker : public SAXDelegator {
public:
    enum class ResultKind { map = 1, list = 2 };

    explicit DictMaker(ResultKind wanted) : _wanted(wanted) {}

    void startElement(void* context, const char* name, const char** attributes) override;
    void endElement(void* context, const char* name) override;
    void textHandler(void* context, const char* text, std::size_t length) override;

    // Empty when the document failed; failure() then says why.
    ValueMap takeMap();
    ValueVector takeList();
    const std::string& failure() const { return _failure; }

private:
    enum class State { none = 0, key = 1, dict = 2, integer = 3, real = 4, string = 5, array = 6 };

    // An open container: exactly one of the two pointers is set. They point into the root
    // or into containers owned by Values, which live on the heap and do not move.
    struct Frame {
        ValueMap* map = nullptr;
        ValueVector* list = nullptr;
    };

    void openContainer(State kind, const char* name);
    void closeContainer();
    void store(Value value, const char* name);
    void fail(std::string reason);

    ResultKind _wanted;
    ValueMap _rootMap;
    ValueVector _rootList;
    bool _rootSeen = false;
    std::string _currentKey;
    std::string _currentText;
    State _state = State::none;
    std::vector<Frame> _containers;
    std::string _failure;
};

// The failure text is empty for an empty input and names the fault otherwise.
ValueMap mapFromPropertyList(const char* bytes, std::size_t length, std::string& failure);
ValueVector listFromPropertyList(const char* bytes, std::size_t length, std::string& failure);

// The whole document, indented, with the XML declaration and the property-list DOCTYPE.
std::string propertyListText(const ValueMap& map);
std::string propertyListText(const ValueVector& list);

}  // namespace engine
