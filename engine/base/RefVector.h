// An ordered list of engine objects that owns one reference to each element it holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// Copying shares the elements: the copy takes its own reference to each of them, so both
// lists release independently. Moving hands the references over and leaves the source
// empty. Elements must not be null.
template <typename T>
class RefVector {
public:
    using iterator = typename std::vector<T*>::iterator;
    using const_iterator = typename std::vector<T*>::const_iterator;

    RefVector() = default;

    // Checked here rather than at class scope so that a class can hold a RefVector of its own
    // type (a node's children) while it is still incomplete.
    ~RefVector() {
        static_assert(std::is_base_of_v<Ref, T>, "RefVector holds Ref-derived objects only");
        clear();
    }

    RefVector(const RefVector& other) : _elements(other._elements) {
        for (T* element : _elements) {
            element->retain();
        }
    }

    RefVector(RefVector&& other) noexcept : _elements(std::move(other._elements)) { other._elements.clear(); }

    RefVector& operator=(const RefVector& other) {
        if (this != &other) {
            RefVector copy(other);
            swap(copy);
        }
        return *this;
    }

    RefVector& operator=(RefVector&& other) noexcept {
        if (this != &other) {
            RefVector taken(std::move(other));
            swap(taken);
        }
        return *this;
    }

    void swap(RefVector& other) noexcept { _elements.swap(other._elements); }

    void reserve(std::size_t count) { _elements.reserve(count); }
    std::size_t capacity() const { return _elements.capacity(); }
    std::size_t size() const { return _elements.size(); }
    bool empty() const { return _elements.empty(); }

    T* operator[](std::size_t index) const { return _elements[index]; }
    T* at(std::size_t index) const { return _elements.at(index); }
    T* front() const { return _elements.front(); }
    T* back() const { return _elements.back(); }

    // Mutable iterators exist so that the list can be reordered in place (std::stable_sort
    // and the like); storing a different pointer through one bypasses the reference count.
    iterator begin() { return _elements.begin(); }
    iterator end() { return _elements.end(); }
    const_iterator begin() const { return _elements.begin(); }
    const_iterator end() const { return _elements.end(); }

    bool contains(const T* element) const { return std::find(begin(), end(), element) != end(); }

    // The index of the first occurrence, or size() when the element is absent.
    std::size_t indexOf(const T* element) const {
        return static_cast<std::size_t>(std::find(begin(), end(), element) - begin());
    }

    void pushBack(T* element) {
        _elements.push_back(element);
        element->retain();
    }

    void insert(std::size_t index, T* element) {
        _elements.insert(_elements.begin() + static_cast<std::ptrdiff_t>(index), element);
        element->retain();
    }

    void popBack() {
        T* last = _elements.back();
        _elements.pop_back();
        last->release();
    }

    // The element leaves the list before it is released, so a destructor that looks at the
    // list sees it without the element.
    void erase(std::size_t index) {
        T* removed = _elements[index];
        _elements.erase(_elements.begin() + static_cast<std::ptrdiff_t>(index));
        removed->release();
    }

    // Removes the first occurrence; returns false when the element is not in the list.
    bool eraseObject(const T* element) {
        const std::size_t index = indexOf(element);
        if (index == size()) {
            return false;
        }
        erase(index);
        return true;
    }

    void replace(std::size_t index, T* element) {
        element->retain();
        T* old = std::exchange(_elements[index], element);
        old->release();
    }

    // Releases first to last. The list is detached before the releases so that destructors
    // running meanwhile see an empty list.
    void clear() {
        std::vector<T*> detached;
        detached.swap(_elements);
        for (T* element : detached) {
            element->release();
        }
    }

private:
    std::vector<T*> _elements;
};

}  // namespace engine
