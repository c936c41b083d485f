// Intrusive reference counting for engine objects that are shared between owners.
#pragma once

#include <cstdint>

namespace engine {

// An object lives from construction (one reference, held by its creator) until the release
// that brings its count to zero. The count is a plain integer: references belong to the
// main thread.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() { ++_referenceCount; }

    // Destroys the object at once when the last reference goes.
    void release();

    // Parks the creator's reference in the current autorelease pool, which releases it at
    // its next drain. Returns this object so a factory can create, autorelease and return
    // in one expression.
    Ref* autorelease();

    std::uint32_t referenceCount() const { return _referenceCount; }

protected:
    Ref() = default;

private:
    std::uint32_t _referenceCount = 1;
};

}  // namespace engine
