/*
 * Stores one scalar, string or container at a time in a variant and converts it on request. The
 * scalar getters visit the payload and never change it; a narrowing to an integer goes through
 * saturatingCast, so a number out of range ends at the nearest limit. Containers sit behind
 * unique_ptr, which is why copying and comparing reach through the pointer to the contents. The
 * container getters come in pairs: the const ones only read, while the others turn the value into
 * the requested container if it is not one yet.
 */
#include "engine/base/Value.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/base/NumberText.h"

namespace engine {

namespace {

// Converts to an integer type, clamping instead of wrapping: 300 becomes 255 and -5 becomes 0 for
// a byte. Fractions are cut off towards zero, so 2.9 becomes 2.
template <typename Target, typename Source>
Target saturatingCast(Source v) {
    if constexpr (std::is_floating_point_v<Source>) {
        // Must come first: NaN fails both range comparisons below and would reach the cast, which
        // is undefined for it.
        if (std::isnan(v)) {
            return 0;
        }
        if (v <= static_cast<Source>(std::numeric_limits<Target>::lowest())) {
            return std::numeric_limits<Target>::lowest();
        }
        // The comparison is against the first value above the range, which is exactly
        // representable, so the cast below never overflows.
        if (v >= static_cast<Source>(std::numeric_limits<Target>::max()) + Source{1}) {
            return std::numeric_limits<Target>::max();
        }
        return static_cast<Target>(v);
    } else {
        using Wide = long long;
        // Compared in a signed type wider than both sides, because comparing an int with an
        // unsigned limit directly would turn -1 into a huge number.
        const Wide wide = static_cast<Wide>(v);
        if (wide < static_cast<Wide>(std::numeric_limits<Target>::lowest())) {
            return std::numeric_limits<Target>::lowest();
        }
        if (wide > static_cast<Wide>(std::numeric_limits<Target>::max())) {
            return std::numeric_limits<Target>::max();
        }
        return static_cast<Target>(wide);
    }
}

// Folds two cases into one null: the variant holds another type (get_if gave null), or the
// unique_ptr itself is empty.
template <typename T>
const T* containerOf(const std::unique_ptr<T>* holder) {
    return holder != nullptr ? holder->get() : nullptr;
}

}  // namespace

// Constant-initialised, so other statics may use it whatever their order.
constinit const Value Value::null;

Value::Value(std::uint8_t v) : _payload(v) {}
Value::Value(int v) : _payload(v) {}
Value::Value(unsigned int v) : _payload(v) {}
Value::Value(float v) : _payload(v) {}
Value::Value(double v) : _payload(v) {}
Value::Value(bool v) : _payload(v) {}
// Without this overload a string literal would pick the bool constructor, since pointer to bool is
// a built-in conversion and beats the one to std::string. A null pointer becomes an empty string.
Value::Value(const char* v) : _payload(std::string(v != nullptr ? v : "")) {}
Value::Value(std::string v) : _payload(std::move(v)) {}
Value::Value(ValueVector v) : _payload(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : _payload(std::make_unique<ValueMap>(std::move(v))) {}
Value::Value(ValueMapIntKey v) : _payload(std::make_unique<ValueMapIntKey>(std::move(v))) {}

// The payload starts out default-constructed and the assignment then makes the deep copy, so the
// copying rules stand in one place.
Value::Value(const Value& other) { *this = other; }

// Swapping with an empty payload leaves the source empty and cannot throw.
Value::Value(Value&& other) noexcept { _payload.swap(other._payload); }

Value& Value::operator=(const Value& other) {
    if (this == &other) {
        return *this;
    }
    // A deep copy: the containers are owned, never shared. Built aside first so that
    // assigning a value from inside its own container stays valid.
    Payload copy = std::visit(
        [](const auto& held) -> Payload {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::unique_ptr<ValueVector>> ||
                          std::is_same_v<Held, std::unique_ptr<ValueMap>> ||
                          std::is_same_v<Held, std::unique_ptr<ValueMapIntKey>>) {
                using Container = typename Held::element_type;
                // An empty holder is copied as an empty container, so the copy keeps the type of
                // the source.
                return std::make_unique<Container>(held ? *held : Container{});
            } else {
                return held;
            }
        },
        other._payload);
    // The old payload is replaced only once the copy is complete; if building it throws, this
    // value is unchanged.
    _payload = std::move(copy);
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    // Taken first: the source may live inside the payload this assignment replaces.
    Payload taken;
    taken.swap(other._payload);
    // The old payload now sits in `taken` and is destroyed on return, after the new one is in
    // place. Moving a value onto itself swaps its payload out and back again, so it keeps its
    // content.
    _payload.swap(taken);
    return *this;
}

Value::~Value() = default;

// Whatever is not a byte goes through asInt and is clamped twice: a double of 1e12 becomes the
// largest int, then 255.
std::uint8_t Value::asByte() const {
    if (const auto* b = std::get_if<std::uint8_t>(&_payload)) {
        return *b;
    }
    const int wide = asInt();
    return saturatingCast<std::uint8_t>(wide);
}

// Text is parsed, numbers are clamped and NaN gives 0. Containers give 0 whatever they hold.
int Value::asInt() const {
    return std::visit(
        [](const auto& held) -> int {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::string>) {
                return integerFromText(held);
            } else if constexpr (std::is_same_v<Held, bool>) {
                return held ? 1 : 0;
            } else if constexpr (std::is_arithmetic_v<Held>) {
                return saturatingCast<int>(held);
            } else {
                return 0;
            }
        },
        _payload);
}

// Negative numbers, parsed ones included, become 0: an int of -1 gives 0, not 4294967295.
unsigned int Value::asUnsignedInt() const {
    return std::visit(
        [](const auto& held) -> unsigned int {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::string>) {
                return saturatingCast<unsigned int>(integerFromText(held));
            } else if constexpr (std::is_same_v<Held, bool>) {
                return held ? 1U : 0U;
            } else if constexpr (std::is_arithmetic_v<Held>) {
                return saturatingCast<unsigned int>(held);
            } else {
                return 0U;
            }
        },
        _payload);
}

double Value::asDouble() const {
    return std::visit(
        [](const auto& held) -> double {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::string>) {
                return doubleFromText(held);
            } else if constexpr (std::is_same_v<Held, bool>) {
                return held ? 1.0 : 0.0;
            } else if constexpr (std::is_arithmetic_v<Held>) {
                return static_cast<double>(held);
            } else {
                return 0.0;
            }
        },
        _payload);
}

// Other types pass through double and are rounded once, at the end: an int of 16777217 comes back
// as 16777216.
float Value::asFloat() const {
    if (const auto* f = std::get_if<float>(&_payload)) {
        return *f;
    }
    return static_cast<float>(asDouble());
}

bool Value::asBool() const {
    return std::visit(
        [](const auto& held) -> bool {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::string>) {
                // The match is exact and case-sensitive: "False", "0.0" and a single space all
                // count as true.
                return !(held.empty() || held == "0" || held == "false");
            } else if constexpr (std::is_same_v<Held, bool>) {
                return held;
            } else if constexpr (std::is_arithmetic_v<Held>) {
                return held != Held{0};
            } else {
                // A container is false even when it has elements.
                return false;
            }
        },
        _payload);
}

// The bool and byte branches must stand before the integral one, which would accept both types and
// print them as numbers. A byte becomes the character with that code, so 65 gives "A" and not
// "65".
std::string Value::asString() const {
    return std::visit(
        [](const auto& held) -> std::string {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::string>) {
                return held;
            } else if constexpr (std::is_same_v<Held, bool>) {
                return held ? "true" : "false";
            } else if constexpr (std::is_same_v<Held, std::uint8_t>) {
                return std::string(1, static_cast<char>(held));
            } else if constexpr (std::is_same_v<Held, float>) {
                return fixedText(held, 7);
            } else if constexpr (std::is_same_v<Held, double>) {
                return fixedText(held, 16);
            } else if constexpr (std::is_integral_v<Held>) {
                return std::to_string(held);
            } else {
                return {};
            }
        },
        _payload);
}

// Leaves the value as it is. When it holds something else, the caller gets a reference to one
// shared empty vector, so a missing container reads like an empty one.
const ValueVector& Value::asValueVector() const {
    static const ValueVector empty;
    const ValueVector* held = containerOf(std::get_if<std::unique_ptr<ValueVector>>(&_payload));
    return held != nullptr ? *held : empty;
}

const ValueMap& Value::asValueMap() const {
    static const ValueMap empty;
    const ValueMap* held = containerOf(std::get_if<std::unique_ptr<ValueMap>>(&_payload));
    return held != nullptr ? *held : empty;
}

const ValueMapIntKey& Value::asIntKeyMap() const {
    static const ValueMapIntKey empty;
    const ValueMapIntKey* held = containerOf(std::get_if<std::unique_ptr<ValueMapIntKey>>(&_payload));
    return held != nullptr ? *held : empty;
}

namespace {

// Returns the container held, first replacing any other payload with a new empty one; a number or
// string held until then is lost.
template <typename Container, typename Payload>
Container& ensureContainer(Payload& payload) {
    auto* holder = std::get_if<std::unique_ptr<Container>>(&payload);
    if (holder == nullptr || !*holder) {
        payload = std::make_unique<Container>();
        // Fetched again because the first lookup gave null if another type was held.
        holder = std::get_if<std::unique_ptr<Container>>(&payload);
    }
    return **holder;
}

}  // namespace

// Overload resolution picks this version on any non-const Value, even for a mere read, and it then
// converts the value. Read through a const reference to keep the payload.
ValueVector& Value::asValueVector() { return ensureContainer<ValueVector>(_payload); }

ValueMap& Value::asValueMap() { return ensureContainer<ValueMap>(_payload); }

ValueMapIntKey& Value::asIntKeyMap() { return ensureContainer<ValueMapIntKey>(_payload); }

// Values of different types are never equal, so an int 1 differs from a double 1.0.
bool operator==(const Value& a, const Value& b) {
    if (a.type() != b.type()) {
        return false;
    }
    switch (a.type()) {
        case Value::Type::vector:
            // Containers are compared by content, element by element and so recursively; comparing
            // the payloads would only compare the addresses in the unique_ptrs. The const
            // parameters select the getters that do not convert.
            return a.asValueVector() == b.asValueVector();
        case Value::Type::map:
            return a.asValueMap() == b.asValueMap();
        case Value::Type::intKeyMap:
            return a.asIntKeyMap() == b.asIntKeyMap();
        default:
            return a._payload == b._payload;
    }
}

}  // namespace engine
