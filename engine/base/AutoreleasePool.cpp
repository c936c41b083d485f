#include "engine/base/AutoreleasePool.h"

#include <utility>

#include "engine/base/Ref.h"

namespace engine {

namespace {

constexpr std::size_t kPoolReserve = 150;
constexpr std::size_t kStackReserve = 10;
constexpr const char* kDefaultPoolName = "engine autorelease pool";

AutoreleasePoolStack* sharedStack = nullptr;

}  // namespace

AutoreleasePool::AutoreleasePool(std::string name) : _name(std::move(name)) {
    _managedObjects.reserve(kPoolReserve);
    AutoreleasePoolStack::instance().push(this);
}

AutoreleasePool::~AutoreleasePool() {
    // Destructors run by a drain may autorelease temporaries into this pool; keep draining
    // so that none of them outlives the pool unreleased.
    while (!_managedObjects.empty()) {
        drain();
    }
    AutoreleasePoolStack::instance().pop();
}

void AutoreleasePool::addObject(Ref* object) { _managedObjects.push_back(object); }

void AutoreleasePool::drain() {
    std::vector<Ref*> detached;
    detached.swap(_managedObjects);
    for (Ref* object : detached) {
        object->release();
    }
}

AutoreleasePoolStack::AutoreleasePoolStack() { _pools.reserve(kStackReserve); }

AutoreleasePoolStack& AutoreleasePoolStack::instance() {
    if (sharedStack == nullptr) {
        // The singleton must exist before the default pool is built, because the pool's
        // constructor pushes itself through instance().
        sharedStack = new AutoreleasePoolStack();
        new AutoreleasePool(kDefaultPoolName);
    }
    return *sharedStack;
}

void AutoreleasePoolStack::destroyInstance() {
    if (sharedStack == nullptr) {
        return;
    }
    while (!sharedStack->_pools.empty()) {
        delete sharedStack->_pools.back();
    }
    delete sharedStack;
    sharedStack = nullptr;
}

void AutoreleasePoolStack::push(AutoreleasePool* pool) { _pools.push_back(pool); }

void AutoreleasePoolStack::pop() { _pools.pop_back(); }

}  // namespace engine
