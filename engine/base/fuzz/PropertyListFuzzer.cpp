// Fuzzes the property-list reader and writer: what was read, written and read again is the
// same value, and writing it again gives the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/PropertyList.h"

namespace {

void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

// NaN compares unequal to itself, so a value holding one is compared by its text alone.
template <typename Container, typename Read>
void checkRoundTrip(const Container& read, Read readAgain) {
    const std::string text = engine::propertyListText(read);
    std::string failure;
    const Container again = readAgain(text, failure);
    require(failure.empty(), "a written property list reads back without failure");
    require(text.find("nan") != std::string::npos || again == read, "read, write, read gives the same value");
    require(engine::propertyListText(again) == text, "writing the value read back gives the same text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    std::string failure;
    const engine::ValueMap map = engine::mapFromPropertyList(bytes, size, failure);
    if (failure.empty() && !map.empty()) {
        checkRoundTrip(map, [](const std::string& text, std::string& why) {
            return engine::mapFromPropertyList(text.data(), text.size(), why);
        });
    }
    failure.clear();
    const engine::ValueVector list = engine::listFromPropertyList(bytes, size, failure);
    if (failure.empty() && !list.empty()) {
        checkRoundTrip(list, [](const std::string& text, std::string& why) {
            return engine::listFromPropertyList(text.data(), text.size(), why);
        });
    }
    return 0;
}
