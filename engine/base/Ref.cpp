/*
 * Ends an object's life when its count reaches zero, and hands deferred releases to the current
 * autorelease pool.
 */
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"

namespace engine {

void Ref::release() {
    --_referenceCount;
    if (_referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePoolStack::instance().currentPool()->addObject(this);
    return this;
}

}  // namespace engine
