#pragma once
// An ordered sequence of pointers with the operations the mesh elements need of a linked list
// (append, erase, remove every occurrence, splice, walk in order), stored contiguously.
//
// Why not std::list: a vertex's incident triangles and candidate pairs are a handful of pointers
// that are walked, copied and edited on every contraction. A node per entry costs an allocation
// and a cache miss each; here the first InlineCount entries live inside the object and longer
// sequences in one heap block. Order is kept exactly as a std::list would keep it.
//
// Iterators are plain pointers: any insertion or erasure invalidates iterators at and after the
// change (and all of them when the storage grows), unlike std::list. Callers that edit a list
// while walking it use the iterator that erase returns, or walk a copy.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>

namespace MO {

template <typename T, std::size_t InlineCount = 6>
class PointerList {
    static_assert(std::is_pointer<T>::value, "PointerList holds pointers");

public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;
    using reference = T&;
    using const_reference = const T&;

    PointerList() = default;
    PointerList(std::initializer_list<T> values) { Append(values.begin(), values.size()); }
    PointerList(const PointerList& other) { Append(other.data_, other.size_); }
    PointerList(PointerList&& other) noexcept { TakeFrom(other); }
    ~PointerList() { Release(); }

    PointerList& operator=(const PointerList& other)
    {
        if (this != &other) {
            size_ = 0;
            Append(other.data_, other.size_);
        }
        return *this;
    }
    PointerList& operator=(PointerList&& other) noexcept
    {
        if (this != &other) {
            Release();
            TakeFrom(other);
        }
        return *this;
    }

    iterator begin() { return data_; }
    iterator end() { return data_ + size_; }
    const_iterator begin() const { return data_; }
    const_iterator end() const { return data_ + size_; }
    bool empty() const { return size_ == 0; }
    size_type size() const { return size_; }
    T& front() { return data_[0]; }
    T& back() { return data_[size_ - 1]; }
    const T& front() const { return data_[0]; }
    const T& back() const { return data_[size_ - 1]; }

    void clear() { size_ = 0; }

    void push_back(T value)
    {
        if (size_ == capacity_)
            Grow(size_ + 1);
        data_[size_++] = value;
    }
    void push_front(T value) { insert(begin(), value); }
    void pop_back() { --size_; }
    void pop_front() { erase(begin()); }

    iterator insert(const_iterator position, T value)
    {
        const std::size_t at = static_cast<std::size_t>(position - data_);
        if (size_ == capacity_)
            Grow(size_ + 1);
        std::memmove(data_ + at + 1, data_ + at, (size_ - at) * sizeof(T));
        data_[at] = value;
        ++size_;
        return data_ + at;
    }

    // Inserts [first, last) before position; the range must not lie in this list.
    template <typename It>
    iterator insert(const_iterator position, It first, It last)
    {
        const std::size_t at = static_cast<std::size_t>(position - data_);
        const std::size_t count = static_cast<std::size_t>(std::distance(first, last));
        if (size_ + count > capacity_)
            Grow(size_ + count);
        std::memmove(data_ + at + count, data_ + at, (size_ - at) * sizeof(T));
        std::copy(first, last, data_ + at);
        size_ += static_cast<std::uint32_t>(count);
        return data_ + at;
    }

    // Erases one entry; returns the iterator to the entry that followed it.
    iterator erase(const_iterator position)
    {
        const std::size_t at = static_cast<std::size_t>(position - data_);
        std::memmove(data_ + at, data_ + at + 1, (size_ - at - 1) * sizeof(T));
        --size_;
        return data_ + at;
    }

    // Erases every entry equal to value, keeping the order of the others. Returns how many.
    size_type remove(T value)
    {
        T* kept = std::remove(data_, data_ + size_, value);
        const size_type removed = static_cast<size_type>((data_ + size_) - kept);
        size_ -= static_cast<std::uint32_t>(removed);
        return removed;
    }

    // Erases every entry for which pred is true, keeping the order of the others. Returns how
    // many.
    template <typename Pred>
    size_type remove_if(Pred pred)
    {
        T* kept = std::remove_if(data_, data_ + size_, pred);
        const size_type removed = static_cast<size_type>((data_ + size_) - kept);
        size_ -= static_cast<std::uint32_t>(removed);
        return removed;
    }

    // Moves every entry of other to before position (other ends empty).
    void splice(const_iterator position, PointerList& other)
    {
        if (&other == this || other.empty())
            return;
        insert(position, other.begin(), other.end());
        other.clear();
    }

    void reverse() { std::reverse(data_, data_ + size_); }

    friend bool operator==(const PointerList& a, const PointerList& b)
    {
        return a.size_ == b.size_ && std::equal(a.data_, a.data_ + a.size_, b.data_);
    }
    friend bool operator!=(const PointerList& a, const PointerList& b) { return !(a == b); }

private:
    bool IsInline() const { return data_ == inline_; }

    void Append(const T* values, std::size_t count)
    {
        if (size_ + count > capacity_)
            Grow(size_ + count);
        std::copy(values, values + count, data_ + size_);
        size_ += static_cast<std::uint32_t>(count);
    }

    void Grow(std::size_t needed)
    {
        std::size_t capacity = std::max<std::size_t>(needed, std::size_t{2} * capacity_);
        T* block = static_cast<T*>(::operator new(capacity * sizeof(T)));
        std::copy(data_, data_ + size_, block);
        if (!IsInline())
            ::operator delete(data_);
        data_ = block;
        capacity_ = static_cast<std::uint32_t>(capacity);
    }

    void Release()
    {
        if (!IsInline())
            ::operator delete(data_);
        data_ = inline_;
        capacity_ = InlineCount;
        size_ = 0;
    }

    void TakeFrom(PointerList& other)
    {
        if (other.IsInline()) {
            std::copy(other.data_, other.data_ + other.size_, inline_);
            data_ = inline_;
            capacity_ = InlineCount;
        } else {
            data_ = other.data_;
            capacity_ = other.capacity_;
            other.data_ = other.inline_;
            other.capacity_ = InlineCount;
        }
        size_ = other.size_;
        other.size_ = 0;
    }

    T* data_ = inline_;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = InlineCount;
    T inline_[InlineCount] = {};
};

}  // namespace MO
