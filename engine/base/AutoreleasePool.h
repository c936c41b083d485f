// Deferred release of engine objects, and the process-wide stack of pools whose top is the
// pool that `Ref::autorelease` fills.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class Ref;

// Holds one reference per entry, handed over by `Ref::autorelease`; draining releases them.
// Constructing a pool makes it the current one; destroying it drains it and pops it, so
// pools nest and must be destroyed in the reverse order of their construction.
class AutoreleasePool {
public:
    explicit AutoreleasePool(std::string name);
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // Takes over one reference the caller already holds; the count does not change.
    void addObject(Ref* object);

    // Releases every entry once, oldest first. Objects autoreleased while this runs land in
    // a fresh list and wait for the next drain.
    void drain();

    const std::string& name() const { return _name; }
    std::size_t objectCount() const { return _managedObjects.size(); }

private:
    std::vector<Ref*> _managedObjects;
    std::string _name;
};

// Created on first use together with the default pool "engine autorelease pool", so the
// stack is never empty while the engine runs.
class AutoreleasePoolStack {
public:
    static AutoreleasePoolStack& instance();

    // Destroys every pool still on the stack, innermost first, then the stack itself. Pools
    // on the stack at this point are deleted, so a pool that may outlive its scope until
    // shutdown must be allocated with new.
    static void destroyInstance();

    AutoreleasePoolStack(const AutoreleasePoolStack&) = delete;
    AutoreleasePoolStack& operator=(const AutoreleasePoolStack&) = delete;

    AutoreleasePool* currentPool() const { return _pools.back(); }
    void push(AutoreleasePool* pool);
    void pop();
    std::size_t poolCount() const { return _pools.size(); }

private:
    AutoreleasePoolStack();
    ~AutoreleasePoolStack() = default;

    std::vector<AutoreleasePool*> _pools;
};

}  // namespace engine
