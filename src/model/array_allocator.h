#pragma once
// Creates model arrays once each, zero-filled, counting their bytes for the
// memory report. An array that already exists is left as it is. A failed
// one-dimensional block fails silently; a failed multi-dimensional table
// reports the memory reached in "boogie" ("Allocated %lf Mbyte when out of
// memory"). Every extent product is formed in 64 bits with an overflow
// check: a product that does not fit is a failure like a lack of memory,
// never a small wrapped block.
#include "model/arrays.h"
#include "model/model.h"

namespace nivra {

class ArrayAllocator {
 public:
  explicit ArrayAllocator(Model& m) : m_(m) {}
  // An allocator that creates nothing and only adds up the bytes the
  // arrays would take (no limit, no report): the size of a family of
  // arrays before the memory is asked for. It fails only on an extent
  // product that does not fit in 64 bits.
  static ArrayAllocator countingOnly(Model& m) {
    ArrayAllocator a(m);
    a.countOnly_ = true;
    return a;
  }

  template <class T>
  bool make(Array<T>& a, long long n) {
    return create(a, n);
  }
  template <class T>
  bool make(Array2<T>& a, long long n1, long long n2) {
    return create(a, n1, n2) || outOfMemory();
  }
  template <class T>
  bool make(Array3<T>& a, long long n1, long long n2, long long n3) {
    return create(a, n1, n2, n3) || outOfMemory();
  }
  template <class T>
  bool make(Array4<T>& a, long long n1, long long n2, long long n3, long long n4) {
    return create(a, n1, n2, n3, n4) || outOfMemory();
  }
  // Bytes created by this allocator so far (the true element bytes).
  double total() const { return total_; }

 private:
  // True when the array exists afterwards (made now or before).
  template <class A, class... N>
  bool create(A& a, N... n) {
    if (!a.null()) return true;
    auto bytes = checkedExtent({static_cast<long long>(n)...}, sizeof(typename A::value_type));
    if (!bytes) return false;
    if (!countOnly_ && (!withinLimit(*bytes) || !a.allocate(n...))) return false;
    total_ += static_cast<double>(*bytes);
    return true;
  }
  bool withinLimit(size_t bytes) const {
    return m_.AllocationLimit < 0 || total_ + static_cast<double>(bytes) <= m_.AllocationLimit;
  }
  bool outOfMemory() {
    if (countOnly_) return false;
    m_.log.write("Allocated %lf Mbyte when out of memory\n", total_ * 1e-6);
    return false;
  }
  Model& m_;
  double total_ = 0.0;
  bool countOnly_ = false;
};

}  // namespace nivra
