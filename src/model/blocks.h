#pragma once
// The block table of the structured multi-block grid and the connections
// that join grid points of different blocks.
#include <array>

namespace nivra {

struct Block {
  int visible = 1;
};

struct BlockTable {
  static constexpr int MaxBlocks = 100;  // records 0..99
  std::array<Block, MaxBlocks> blocks{};
  int NoConnections = 0;
};

}  // namespace nivra
