#pragma once
// The number of sediment sizes a case may have, and the rule that ties
// every table of a value per size to it. G 1 value 4 and F 79 value 2
// accept 0..MaxSizes; a table indexed by the size number (slot 0 the total
// or unused) therefore holds slots 0..MaxSizes, and says so where it is
// declared with `static_assert(holdsEverySize<...>)`, so a table can never
// again be shorter than the sizes the control file lets in.
#include <array>
#include <cstddef>

namespace nivra {

inline constexpr int MaxSizes = 50;  // sediment sizes 1..MaxSizes (G 1 value 4, F 79 value 2)

// A sediment computation takes one size less: G 1 lets a case with
// MaxSizes sizes be read and its flow computed, the sediment time loop
// refuses it at its start, naming this limit.
inline constexpr int MaxSedimentRunSizes = MaxSizes - 1;

// Slots a table needs to hold sizes 0..MaxSizes.
inline constexpr int SizeSlots = MaxSizes + 1;

// A per-size table of `slots` entries (or rows) holds every size.
constexpr bool holdsEverySize(std::size_t slots) { return slots >= static_cast<std::size_t>(SizeSlots); }

}  // namespace nivra
