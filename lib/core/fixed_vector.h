#ifndef ZUK_CORE_FIXED_VECTOR_H
#define ZUK_CORE_FIXED_VECTOR_H

#include "core/assert.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

namespace zuk {

// A vector with its capacity inside the object, for the move, piece and exchange lists of the hot
// paths: appending is a store and an increment and nothing touches the heap. Producers respect
// the capacity (600 moves per move list, 40 pieces per piece list); debug builds assert it.
// Elements are plain words, so the storage stays uninitialised until written and a copy copies
// only the elements in use.
template <typename T, std::size_t Capacity>
class FixedVector {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "FixedVector holds plain words only");

 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;

  FixedVector() : size_(0) {}
  FixedVector(const FixedVector& other) : size_(other.size_) { copyElements(other); }
  FixedVector& operator=(const FixedVector& other) {
    if (this != &other) {
      size_ = other.size_;
      copyElements(other);
    }
    return *this;
  }

  static constexpr size_type capacity() { return Capacity; }
  size_type size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }

  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T* data() { return std::launder(reinterpret_cast<T*>(storage_)); }
  const T* data() const { return std::launder(reinterpret_cast<const T*>(storage_)); }

  T& operator[](size_type i) { return data()[i]; }
  const T& operator[](size_type i) const { return data()[i]; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size_ - 1]; }
  const T& back() const { return data()[size_ - 1]; }

  void pushBack(const T& element) {
    ZUK_DEBUG_ASSERT(size_ < Capacity);
    data()[size_++] = element;
  }
  // The standard name, so that std::back_inserter works.
  void push_back(const T& element) { pushBack(element); }
  void popBack() {
    ZUK_DEBUG_ASSERT(size_ > 0);
    --size_;
  }
  // Appends the range [first, last) of another array, in order.
  template <typename InputIt>
  void pushRange(InputIt first, InputIt last) {
    T* out = end();
    for (; first != last; ++first, ++out) {
      ZUK_DEBUG_ASSERT(out < data() + Capacity);
      *out = *first;
    }
    size_ = static_cast<size_type>(out - data());
  }
  // Producers that write through a pointer (generators appending moves) report the new end here.
  void setEnd(T* newEnd) {
    ZUK_DEBUG_ASSERT(newEnd >= data() && newEnd <= data() + Capacity);
    size_ = static_cast<size_type>(newEnd - data());
  }
  void resize(size_type n) {
    ZUK_DEBUG_ASSERT(n <= Capacity);
    size_ = n;
  }
  // Removes the element at it by moving the last one into its place (order is not kept).
  void eraseUnordered(T* it) {
    ZUK_DEBUG_ASSERT(it >= begin() && it < end());
    *it = back();
    --size_;
  }

  bool isMember(const T& element) const {
    for (const T& e : *this)
      if (e == element) return true;
    return false;
  }
  // For lists of (key, value) entries: the first entry whose key equals key, or nullptr.
  template <typename Key>
  const T* findByKey(const Key& key) const {
    for (const T& e : *this)
      if (e.first == key) return &e;
    return nullptr;
  }

 private:
  void copyElements(const FixedVector& other) {
    if (size_ > 0)
      std::memcpy(static_cast<void*>(storage_), static_cast<const void*>(other.storage_), size_ * sizeof(T));
  }

  size_type size_;
  alignas(T) unsigned char storage_[sizeof(T) * Capacity];
};

template <typename T, std::size_t C1, std::size_t C2>
bool operator==(const FixedVector<T, C1>& a, const FixedVector<T, C2>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

}  // namespace zuk

#endif
