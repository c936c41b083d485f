// A variant of one scalar, text or container kind: the building block of the engine's
// structured settings and of property lists.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;
using ValueMapIntKey = std::map<int, Value>;

class Value {
public:
    // The numbering is part of the property-list contract and is stable.
    enum class Type : std::uint8_t {
        none = 0,
        byte = 1,
        integer = 2,
        unsignedInteger = 3,
        floatingPoint = 4,
        doublePrecision = 5,
        boolean = 6,
        string = 7,
        vector = 8,
        map = 9,
        intKeyMap = 10,
    };

    static const Value null;

    Value() = default;
    explicit Value(std::uint8_t v);
    explicit Value(int v);
    explicit Value(unsigned int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(bool v);
    explicit Value(const char* v);
    explicit Value(std::string v);
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);
    explicit Value(ValueMapIntKey v);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Type type() const { return static_cast<Type>(_payload.index()); }
    bool isNull() const { return type() == Type::none; }

    // Scalar conversions follow the C library's rules for text ("12abc" is 12) but never
    // depend on the process locale; numbers out of the target's range saturate, NaN gives 0.
    std::uint8_t asByte() const;
    int asInt() const;
    unsigned int asUnsignedInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;

    // The text form: decimal integers, floats with 7 and doubles with 16 digits after the
    // point, "true"/"false", the string itself; the empty text for none and containers.
    std::string asString() const;

    // The container held, or an empty one for any other kind. The mutable forms turn a
    // value of another kind into an empty container of the asked kind first.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    const ValueMapIntKey& asIntKeyMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();
    ValueMapIntKey& asIntKeyMap();

    friend bool operator==(const Value& a, const Value& b);

private:
    // Containers live behind pointers so that Value stays small and the recursive types
    // never need a complete Value.
    using Payload = std::variant<std::monostate, std::uint8_t, int, unsigned int, float, double, bool,
                                 std::string, std::unique_ptr<ValueVector>, std::unique_ptr<ValueMap>,
                                 std::unique_ptr<ValueMapIntKey>>;

    Payload _payload;
};

}  // namespace engine
