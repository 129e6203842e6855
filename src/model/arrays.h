#pragma once
// Model arrays: contiguous, zero-filled blocks sized once at allocation.
// "Null" (not allocated) is an empty array. Multi-dimensional tables are one
// block with an index helper, the last index running fastest.
//
// Every array type tells its rank and its extents (`extent(d)`, 0 for a
// dimension beyond the rank), so a table of contents of the model can list
// any array with its shape.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

namespace nivra {

// The slots every one of the given one-dimensional arrays has (the
// smallest length, 0 when one is null): the bound below which a cell,
// surface or point number may index all of them.
template <class... A>
int slotsOf(const A&... arrays) {
  size_t n = INT_MAX;
  ((n = std::min(n, arrays.size())), ...);
  return static_cast<int>(n);
}

// Copies entries first..last of one block of `fromSize` entries into one of
// `toSize`, as far as both reach (nothing when either is null): the copy of
// a cell or surface range between two model arrays or table rows.
template <class T>
void copyRange(T* to, size_t toSize, const T* from, size_t fromSize, long long first, long long last) {
  const long long hi = std::min({last, static_cast<long long>(toSize) - 1, static_cast<long long>(fromSize) - 1});
  const long long lo = std::max(first, 0LL);
  if (to && from && hi >= lo) std::copy(from + lo, from + hi + 1, to + lo);
}

// Product of extents in 64 bits; nullopt when it overflows or an extent is
// negative (an allocation failure, never a small wrapped block).
std::optional<size_t> checkedExtent(std::initializer_list<long long> extents, size_t elementSize);

// One zero-filled block. It is obtained with calloc, as the model's arrays
// always were: the system hands out zero pages that cost neither time nor
// memory until they are written, so the large capacities of the control
// file (tens of Mbytes per array family) are cheap for a small grid.
template <class T>
class Array {
  static_assert(std::is_trivially_copyable_v<T>, "model arrays hold plain numbers");

 public:
  using value_type = T;
  static constexpr int rank = 1;

  constexpr Array() = default;
  Array(const Array& o) { copyFrom(o); }
  Array(Array&& o) noexcept : p_(o.p_), n_(o.n_) { o.p_ = nullptr, o.n_ = 0; }
  Array& operator=(const Array& o) {
    if (this != &o) *this = Array(o);  // copied first: a failed copy leaves this as it was
    return *this;
  }
  Array& operator=(Array&& o) noexcept {
    if (this != &o) {
      release();
      p_ = o.p_, n_ = o.n_;
      o.p_ = nullptr, o.n_ = 0;
    }
    return *this;
  }
  constexpr ~Array() { release(); }

  bool null() const { return n_ == 0; }
  size_t size() const { return n_; }
  size_t extent(int d) const { return d == 0 ? n_ : 0; }
  T* data() { return p_; }
  const T* data() const { return p_; }
  T& operator[](size_t i) { return p_[i]; }
  const T& operator[](size_t i) const { return p_[i]; }
  // Creates the array zero-filled; false when the memory cannot be had. A
  // length of 0 leaves it null.
  bool allocate(long long n) {
    auto bytes = checkedExtent({n}, sizeof(T));
    if (!bytes) return false;
    if (n == 0) {
      release();
      return true;
    }
    void* p = std::calloc(static_cast<size_t>(n), sizeof(T));
    if (!p) return false;
    release();
    p_ = static_cast<T*>(p);
    n_ = static_cast<size_t>(n);
    return true;
  }
  size_t bytes() const { return n_ * sizeof(T); }
  // Takes back the values of `kept`, a copy made of this array before: in
  // this block when the lengths agree (the block stays where it is, so what
  // points into it stays good, and a page that never held a value is not
  // touched), else `kept`'s block itself.
  void restoreFrom(Array&& kept) {
    if (kept.n_ != n_ || !p_) {
      *this = std::move(kept);
      return;
    }
    copyChangedChunks(reinterpret_cast<unsigned char*>(p_), reinterpret_cast<const unsigned char*>(kept.p_),
                      n_ * sizeof(T));
  }

 private:
  static constexpr size_t Chunk = 4096;
  // Copies those of the chunks of `from` that differ from `to`.
  static void copyChangedChunks(unsigned char* to, const unsigned char* from, size_t bytes) {
    for (size_t at = 0; at < bytes; at += Chunk) {
      const size_t n = std::min(Chunk, bytes - at);
      if (std::memcmp(to + at, from + at, n) != 0) std::memcpy(to + at, from + at, n);
    }
  }
  constexpr void release() {
    if (p_) std::free(p_);
    p_ = nullptr;
    n_ = 0;
  }
  // The copy's block comes zero-filled, so a chunk of zeros is not
  // written: a copy costs memory for the pages of values only, as the
  // array itself does. A block that cannot be had throws std::bad_alloc:
  // a copy is whole or not made, never an empty array in its place.
  void copyFrom(const Array& o) {
    if (o.n_ == 0) return;
    if (!allocate(static_cast<long long>(o.n_))) throw std::bad_alloc();
    static const unsigned char zeros[Chunk] = {};
    const size_t bytes = o.n_ * sizeof(T);
    auto* to = reinterpret_cast<unsigned char*>(p_);
    const auto* from = reinterpret_cast<const unsigned char*>(o.p_);
    for (size_t at = 0; at < bytes; at += Chunk) {
      const size_t n = std::min(Chunk, bytes - at);
      if (std::memcmp(from + at, zeros, n) != 0) std::memcpy(to + at, from + at, n);
    }
  }
  T* p_ = nullptr;
  size_t n_ = 0;
};

template <class T>
void copyRange(Array<T>& to, const Array<T>& from, long long first, long long last) {
  copyRange(to.data(), to.size(), from.data(), from.size(), first, last);
}

template <class T>
class Array2 {
 public:
  using value_type = T;
  static constexpr int rank = 2;
  bool null() const { return a_.null(); }
  size_t rows() const { return n1_; }
  size_t cols() const { return n2_; }
  size_t extent(int d) const { return d == 0 ? n1_ : d == 1 ? n2_ : 0; }
  T& operator()(size_t i, size_t j) { return a_[i * n2_ + j]; }
  const T& operator()(size_t i, size_t j) const { return a_[i * n2_ + j]; }
  T* row(size_t i) { return a_.data() + i * n2_; }
  const T* row(size_t i) const { return a_.data() + i * n2_; }
  bool allocate(long long n1, long long n2) {
    auto bytes = checkedExtent({n1, n2}, sizeof(T));
    if (!bytes || !a_.allocate(static_cast<long long>(*bytes / sizeof(T)))) return false;
    n1_ = static_cast<size_t>(n1);
    n2_ = static_cast<size_t>(n2);
    return true;
  }
  size_t bytes() const { return a_.bytes(); }
  // As Array::restoreFrom, with the extents of `kept`.
  void restoreFrom(Array2&& kept) {
    a_.restoreFrom(std::move(kept.a_));
    n1_ = kept.n1_, n2_ = kept.n2_;
  }

 private:
  Array<T> a_;
  size_t n1_ = 0, n2_ = 0;
};

template <class T>
class Array3 {
 public:
  using value_type = T;
  static constexpr int rank = 3;
  bool null() const { return a_.null(); }
  size_t extent(int d) const { return d == 0 ? n1_ : d == 1 ? n2_ : d == 2 ? n3_ : 0; }
  T& operator()(size_t i, size_t j, size_t k) { return a_[(i * n2_ + j) * n3_ + k]; }
  const T& operator()(size_t i, size_t j, size_t k) const { return a_[(i * n2_ + j) * n3_ + k]; }
  bool allocate(long long n1, long long n2, long long n3) {
    auto bytes = checkedExtent({n1, n2, n3}, sizeof(T));
    if (!bytes || !a_.allocate(static_cast<long long>(*bytes / sizeof(T)))) return false;
    n1_ = static_cast<size_t>(n1);
    n2_ = static_cast<size_t>(n2);
    n3_ = static_cast<size_t>(n3);
    return true;
  }
  size_t bytes() const { return a_.bytes(); }
  // As Array::restoreFrom, with the extents of `kept`.
  void restoreFrom(Array3&& kept) {
    a_.restoreFrom(std::move(kept.a_));
    n1_ = kept.n1_, n2_ = kept.n2_, n3_ = kept.n3_;
  }

 private:
  Array<T> a_;
  size_t n1_ = 0, n2_ = 0, n3_ = 0;
};

// Four dimensions: only the vegetation table of the columns needs it.
template <class T>
class Array4 {
 public:
  using value_type = T;
  static constexpr int rank = 4;
  bool null() const { return a_.null(); }
  size_t extent(int d) const { return d == 0 ? n1_ : d == 1 ? n2_ : d == 2 ? n3_ : d == 3 ? n4_ : 0; }
  T& operator()(size_t i, size_t j, size_t k, size_t l) { return a_[((i * n2_ + j) * n3_ + k) * n4_ + l]; }
  const T& operator()(size_t i, size_t j, size_t k, size_t l) const {
    return a_[((i * n2_ + j) * n3_ + k) * n4_ + l];
  }
  bool allocate(long long n1, long long n2, long long n3, long long n4) {
    auto bytes = checkedExtent({n1, n2, n3, n4}, sizeof(T));
    if (!bytes || !a_.allocate(static_cast<long long>(*bytes / sizeof(T)))) return false;
    n1_ = static_cast<size_t>(n1);
    n2_ = static_cast<size_t>(n2);
    n3_ = static_cast<size_t>(n3);
    n4_ = static_cast<size_t>(n4);
    return true;
  }
  size_t bytes() const { return a_.bytes(); }
  // As Array::restoreFrom, with the extents of `kept`.
  void restoreFrom(Array4&& kept) {
    a_.restoreFrom(std::move(kept.a_));
    n1_ = kept.n1_, n2_ = kept.n2_, n3_ = kept.n3_, n4_ = kept.n4_;
  }

 private:
  Array<T> a_;
  size_t n1_ = 0, n2_ = 0, n3_ = 0, n4_ = 0;
};

}  // namespace nivra
