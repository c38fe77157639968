// An ordered list of values.
#ifndef PEGASUS_COMMON_ARRAY_H
#define PEGASUS_COMMON_ARRAY_H

#include <Pegasus/Common/Config.h>

#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace Pegasus {

template <class T>
class Array {
public:
    Array() = default;
    Array(std::initializer_list<T> items) : items_(items) {}
    // Copies size elements starting at items, which must point to at least that many values.
    Array(const T* items, Uint32 size) : items_(items, items + size) {}

    // The vector's size is narrowed to Uint32.
    Uint32 size() const { return static_cast<Uint32>(items_.size()); }
    // Goes through vector::at, so an index at or past size throws std::out_of_range.
    const T& operator[](Uint32 index) const { return items_.at(index); }
    T& operator[](Uint32 index) { return items_.at(index); }
    const T* getData() const { return items_.data(); }

    void reserveCapacity(Uint32 capacity) { items_.reserve(capacity); }
    void append(const T& item) { items_.push_back(item); }
    void insert(Uint32 index, const T& item)
    {
        // An index equal to size appends. With size 3, insert(3, x) puts x last and insert(4, x)
        // throws.
        if (index > items_.size()) {
            throw std::out_of_range("Pegasus::Array::insert");
        }
        items_.insert(items_.begin() + index, item);
    }
    void remove(Uint32 index)
    {
        if (index >= items_.size()) {
            throw std::out_of_range("Pegasus::Array::remove");
        }
        items_.erase(items_.begin() + index);
    }
    void clear() { items_.clear(); }

    const std::vector<T>& items() const { return items_; }

    // Compares the elements in order, using T's ==.
    friend bool operator==(const Array& a, const Array& b) { return a.items_ == b.items_; }
    friend bool operator!=(const Array& a, const Array& b) { return !(a == b); }

private:
    std::vector<T> items_;
};

} // namespace Pegasus

#endif
