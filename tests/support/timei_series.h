#pragma once
// "timei" tables filled by a test as a read of the file leaves them: the
// records 0..n-1 are counted and each is marked as giving the quantities
// named, so the consumers interpolate over them.
#include <algorithm>
#include <initializer_list>

#include "model/model.h"

namespace nivra::test {

// A read whose records 0..n-1 each gave the quantities of the TimeiQuantity
// bits `bits` and nothing else (the row marks are made when the test made
// none, as long as the time table).
inline void markSeries(Model& m, int n, unsigned bits) {
  if (m.TimeiGivenBits.size() < static_cast<size_t>(n))
    (void)m.TimeiGivenBits.allocate(std::max<long long>(n, static_cast<long long>(m.TimeiTime.size())));
  m.timei.NoTimei = n;
  m.timei.TimeiGiven = bits;
  for (size_t r = 0; r < m.TimeiGivenBits.size(); ++r) m.TimeiGivenBits[r] = static_cast<int>(r) < n ? bits : 0u;
}
// The same with the quantities named.
inline void markSeries(Model& m, int n, std::initializer_list<TimeiQuantity> qs) {
  unsigned bits = 0;
  for (TimeiQuantity q : qs) bits |= bitOf(q);
  markSeries(m, n, bits);
}

}  // namespace nivra::test
