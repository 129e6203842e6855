#pragma once
// The parallel piece scheme: the pieces a cell or surface range is cut into
// for a parallel region, the loops that run a body on every piece, and sums
// over the pieces with the same bits whatever the team. Every parallel loop
// of the program over cells or surfaces cuts its range this way.
#include <array>
#include <climits>
#include <vector>

namespace nivra {

struct Model;
struct MeshView;

// A cell range, both ends included; empty when first > last.
struct CellRange {
  int first = 1;
  int last = 0;
  bool empty() const { return first > last; }
  int size() const { return empty() ? 0 : last - first + 1; }
};

// The pieces of a cell range that a parallel region shares out: piece k
// (1..count) of an even cut holds n = cells / count cells (integer division),
// the last piece the remainder too; with fewer cells than pieces every piece
// but the last is empty. The parent makes the cut before the region and the
// region's threads only read it. The even cut serves surface ranges too.
//
// The column-aligned cut moves every inner bound up to the top cell of its
// water column (the cells of a column are numbered upwards from the bed), so
// a piece holds whole columns when the range starts at a bottom cell: the
// cut for every loop that writes along a column.
//
// The spread cut spreads the remainder over the pieces instead: bound k lies
// k · cells / count cells into the range (integer part), before it is moved
// to the top of its column.
//
// The pieces of the computation range come in one count, the team size of
// F 206 (model/openmp_team.h; one piece when F 206 is 0), so every loop of
// an iteration cuts the range alike.
class Pieces {
 public:
  static Pieces even(int first, int last, int count) { return Pieces(first, last, count, nullptr, false); }
  // `mesh` must stay unchanged while the pieces are used.
  static Pieces columnAligned(const MeshView& mesh, int first, int last, int count);
  static Pieces columnAlignedSpread(const MeshView& mesh, int first, int last, int count);
  // The cells FirstCell..LastCell of the computation range, column-aligned,
  // one piece per thread of the team.
  static Pieces cells(const Model& m);
  // The surfaces FirstSurface..LastSurface, cut evenly, one piece per thread.
  static Pieces surfaces(const Model& m);
  int count() const { return count_; }
  // Piece k = 1..count().
  CellRange operator[](int k) const { return {bound(k - 1) + 1, bound(k)}; }

 private:
  // A count below 1 gives one piece, the whole range.
  Pieces(int first, int last, int count, const int* top, bool spread)
      : first_(first), last_(last), count_(count < 1 ? 1 : count), top_(top), spread_(spread) {
    cells_ = last >= first ? static_cast<long long>(last) - first + 1 : 0;
    size_ = static_cast<int>(cells_ / count_);
  }
  // Last cell of piece k; bound(0) = first - 1, bound(count) = last.
  int bound(int k) const {
    if (k <= 0) return first_ - 1;
    if (k >= count_) return last_;
    int b = first_ - 1 + (spread_ ? static_cast<int>(k * cells_ / count_) : k * size_);
    if (top_ && b >= first_)
      while (b < last_ && top_[b] > 0) ++b;
    return b;
  }
  int first_, last_, count_, size_ = 0;
  long long cells_ = 0;
  const int* top_;
  bool spread_;
};

// Runs body(k, range) for every piece on the OpenMP team of the calling
// thread, pieces shared out statically (with a team of count() threads each
// thread runs one piece; a single thread runs them in order). No barrier
// inside; the region's end orders every write before the caller goes on.
// The body must not throw (a fatal error is recorded, see region_failure.h).
template <class Body>
void forEachPiece(const Pieces& pieces, Body&& body) {
  const int n = pieces.count();
#pragma omp parallel for schedule(static)
  for (int k = 1; k <= n; ++k) body(k, pieces[k]);
}

// Inside a parallel region: the team shares the pieces out statically (with
// as many pieces as threads, piece k goes to thread k - 1 at every call),
// and the implicit barrier at the end orders every write of the team before
// any thread goes on. Outside a region the calling thread runs them all.
template <class Body>
void sharePieces(const Pieces& pieces, Body&& body) {
  const int n = pieces.count();
#pragma omp for schedule(static)
  for (int k = 1; k <= n; ++k) body(k, pieces[k]);
}

// Runs body(k, range) for every piece from the last to the first, on the
// team of the calling thread, the piece numbers shared out statically as above.
template <class Body>
void forEachPieceDownwards(const Pieces& pieces, Body&& body) {
  const int n = pieces.count();
#pragma omp parallel for schedule(static)
  for (int k = n; k >= 1; --k) body(k, pieces[k]);
}

// One value per piece, added in piece order, so a sum over the pieces has
// the same bits whichever thread ran which piece and whenever it finished.
class PieceSums {
 public:
  explicit PieceSums(int count);
  PieceSums(const PieceSums&) = delete;
  PieceSums& operator=(const PieceSums&) = delete;
  double& operator[](int k) { return v_[k]; }  // k = 1..count
  // 0 + piece 1 + piece 2 + ... in that order.
  double total() const;

 private:
  static constexpr int Inline = 64;
  int n_;
  std::array<double, Inline + 1> inline_{};
  std::vector<double> more_;
  double* v_;
};

// The sum of body(k, range) over the pieces, in piece order.
template <class Body>
double sumOverPieces(const Pieces& pieces, Body&& body) {
  PieceSums sums(pieces.count());
  forEachPiece(pieces, [&](int k, CellRange r) { sums[k] = body(k, r); });
  return sums.total();
}

// The lowest positive number body(k, range) finds over the pieces (the
// first faulty surface of a range, say); 0 when every piece returns 0.
template <class Body>
int lowestOverPieces(const Pieces& pieces, Body&& body) {
  const int n = pieces.count();
  int lowest = INT_MAX;
#pragma omp parallel for schedule(static) reduction(min : lowest)
  for (int k = 1; k <= n; ++k) {
    const int found = body(k, pieces[k]);
    if (found > 0 && found < lowest) lowest = found;
  }
  return lowest == INT_MAX ? 0 : lowest;
}

}  // namespace nivra
