#pragma once
// Relaxed atomic access to a plain scalar that several threads read and write
// without a lock: one indivisible load or store of the whole value, ordered
// with nothing else. It suits a value that is complete in itself, where a
// reader may see the old value or the new one but never a torn mix (the cells
// of a variable that a parallel Gauss-Seidel pass updates, a display setting
// that a worker writes while the window draws). Where one thread must see
// other data another thread wrote before, an acquire/release flag of
// run_flags.h orders them; relaxed accesses do not.
#include <atomic>

namespace nivra {

template <class T>
T relaxedLoad(const T& x) {
  return std::atomic_ref<T>(const_cast<T&>(x)).load(std::memory_order_relaxed);
}

template <class T>
void relaxedStore(T& x, T v) {
  std::atomic_ref<T>(x).store(v, std::memory_order_relaxed);
}

// A scalar field read and written only through relaxedLoad and relaxedStore.
// It reads and assigns like the plain value, so `v.ViewMode = 1` and
// `if (v.ViewMode == 3)` stay as they are. A compound assignment is a load
// and a store, not one atomic step: each such field has one writer at a time
// (the window's commands, or the worker that holds the compute slot), and the
// others only read it.
template <class T>
class Relaxed {
 public:
  constexpr Relaxed(T v = T{}) : v_(v) {}  // NOLINT: reads like the plain value
  Relaxed(const Relaxed& o) : v_(o.load()) {}
  Relaxed& operator=(const Relaxed& o) {
    store(o.load());
    return *this;
  }
  Relaxed& operator=(T v) {
    store(v);
    return *this;
  }
  operator T() const { return load(); }  // NOLINT: reads like the plain value
  T load() const { return relaxedLoad(v_); }
  void store(T v) { relaxedStore(v_, v); }

  Relaxed& operator+=(T d) { return *this = load() + d; }
  Relaxed& operator-=(T d) { return *this = load() - d; }
  Relaxed& operator*=(T f) { return *this = load() * f; }
  Relaxed& operator/=(T f) { return *this = load() / f; }
  Relaxed& operator++() { return *this += T{1}; }
  Relaxed& operator--() { return *this -= T{1}; }
  T operator++(int) {
    const T old = load();
    store(old + T{1});
    return old;
  }
  T operator--(int) {
    const T old = load();
    store(old - T{1});
    return old;
  }

 private:
  alignas(std::atomic_ref<T>::required_alignment) T v_;
};

}  // namespace nivra
