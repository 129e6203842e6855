// The seed harvester's part of the tests' case folder
// (tests/support/test_case_dir.*): every file a reader test writes is also
// kept, as a seed, in $NIVRA_HARVEST_DIR/<file name>/ (one file per distinct
// text, small texts only). harvest_seeds.sh sorts them into the fuzz corpora.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_case_dir.h"

namespace nivra::test {

namespace {

constexpr size_t SeedSizeMax = 4096;

// FNV-1a: a stable name per distinct text.
std::string seedName(const std::string& text) {
  unsigned long long h = 1469598103934665603ULL;
  for (unsigned char ch : text) {
    h ^= ch;
    h *= 1099511628211ULL;
  }
  char name[24];
  std::snprintf(name, sizeof name, "%016llx", h);
  return name;
}

void keepSeed(const std::string& name, const std::string& text) {
  const char* root = std::getenv("NIVRA_HARVEST_DIR");
  if (!root || text.size() > SeedSizeMax) return;
  const std::filesystem::path dir = std::filesystem::path(root) / name;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::ofstream out(dir / seedName(text), std::ios::binary);
  out << text;
}

// Before main, so before any test writes a file.
[[maybe_unused]] const bool observing = (observeWrites(&keepSeed), true);

}  // namespace

}  // namespace nivra::test
