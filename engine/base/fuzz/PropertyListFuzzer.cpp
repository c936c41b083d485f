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

bool sameValue(const engine::Value& a, const engine::Value& b);

bool sameValues(const engine::ValueVector& a, const engine::ValueVector& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t index = 0; index < a.size(); ++index) {
        if (!sameValue(a[index], b[index])) {
            return false;
        }
    }
    return true;
}

bool sameValues(const engine::ValueMap& a, const engine::ValueMap& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
        if (left->first != right->first || !sameValue(left->second, right->second)) {
            return false;
        }
    }
    return true;
}

// A property list writes reals with a fixed 16 decimals, so a real is the same value when it
// writes the same text (5e-35 writes as zero, NaN as nan); everything else compares exactly.
bool sameValue(const engine::Value& a, const engine::Value& b) {
    if (a.type() != b.type()) {
        return false;
    }
    switch (a.type()) {
        case engine::Value::Type::map:
            return sameValues(a.asValueMap(), b.asValueMap());
        case engine::Value::Type::vector:
            return sameValues(a.asValueVector(), b.asValueVector());
        case engine::Value::Type::floatingPoint:
        case engine::Value::Type::doublePrecision:
            return a.asString() == b.asString();
        default:
            return a == b;
    }
}

template <typename Container, typename Read>
void checkRoundTrip(const Container& read, Read readAgain) {
    const std::string text = engine::propertyListText(read);
    std::string failure;
    const Container again = readAgain(text, failure);
    require(failure.empty(), "a written property list reads back without failure");
    require(sameValues(again, read), "read, write, read gives the same value");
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
