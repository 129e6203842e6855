#pragma once
// The numbers first..last that a test accepts, in order, as a range for a
// range-for: the one shape of the model's filtered walks (the interior
// faces of the mesh view, the ordinary blocks of the block table). The
// test is called once per number; the range keeps it by value.
#include <iterator>
#include <utility>

namespace nivra {

template <class Keep>
class IndexRange {
 public:
  IndexRange(int first, int last, Keep keep) : first_(first), last_(last), keep_(std::move(keep)) {}

  class iterator {
   public:
    iterator(const IndexRange* r, int i) : r_(r), i_(i) { skip(); }
    int operator*() const { return i_; }
    iterator& operator++() {
      ++i_;
      skip();
      return *this;
    }
    bool operator==(std::default_sentinel_t) const { return i_ > r_->last_; }

   private:
    void skip() {
      while (i_ <= r_->last_ && !r_->keep_(i_)) ++i_;
    }
    const IndexRange* r_;
    int i_;
  };

  iterator begin() const { return iterator(this, first_); }
  std::default_sentinel_t end() const { return {}; }

 private:
  int first_;
  int last_;
  Keep keep_;
};

}  // namespace nivra
