// A doubly linked list whose elements carry their own links, so that linking and unlinking
// never allocate and an element that knows its list leaves it in constant time.
#pragma once

#include <cassert>

namespace engine {

template <typename T>
class IntrusiveList;

// The links an element of an IntrusiveList<T> carries; T derives from it. An element is in
// at most one list at a time.
template <typename T>
class IntrusiveListLinks {
public:
    T* next() const { return _next; }
    T* previous() const { return _previous; }

private:
    friend class IntrusiveList<T>;

    T* _previous = nullptr;
    T* _next = nullptr;
    const IntrusiveList<T>* _list = nullptr;
};

// Does not own its elements: whoever unlinks one frees it.
template <typename T>
class IntrusiveList {
public:
    IntrusiveList() = default;
    IntrusiveList(const IntrusiveList&) = delete;
    IntrusiveList& operator=(const IntrusiveList&) = delete;

    T* front() const { return _front; }
    T* back() const { return _back; }
    bool empty() const { return _front == nullptr; }
    bool contains(const T* element) const { return links(element)._list == this; }

    // Links the element in front of `before`, or at the back when `before` is null.
    void insertBefore(T* element, T* before) {
        IntrusiveListLinks<T>& added = links(element);
        assert(added._list == nullptr && "the element is already in a list");
        assert((before == nullptr || contains(before)) && "the position is not in this list");
        added._list = this;
        added._next = before;
        added._previous = before != nullptr ? links(before)._previous : _back;
        if (added._previous != nullptr) {
            links(added._previous)._next = element;
        } else {
            _front = element;
        }
        if (before != nullptr) {
            links(before)._previous = element;
        } else {
            _back = element;
        }
    }

    void pushBack(T* element) { insertBefore(element, nullptr); }

    void remove(T* element) {
        IntrusiveListLinks<T>& removed = links(element);
        assert(removed._list == this && "the element is not in this list");
        if (removed._previous != nullptr) {
            links(removed._previous)._next = removed._next;
        } else {
            _front = removed._next;
        }
        if (removed._next != nullptr) {
            links(removed._next)._previous = removed._previous;
        } else {
            _back = removed._previous;
        }
        removed = IntrusiveListLinks<T>();
    }

private:
    static IntrusiveListLinks<T>& links(T* element) { return *element; }
    static const IntrusiveListLinks<T>& links(const T* element) { return *element; }

    T* _front = nullptr;
    T* _back = nullptr;
};

}  // namespace engine
