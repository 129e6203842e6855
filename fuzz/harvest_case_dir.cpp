// The tests' case folder for the seed harvester: the same as the one of the
// test binaries, and every file a test writes is also kept, as a seed, in
// $NIVRA_HARVEST_DIR/<file name>/ (one file per distinct text, small texts
// only). harvest_seeds.sh sorts them into the fuzz corpora.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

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

}  // namespace

CaseDir::CaseDir() {
  static std::atomic<int> counter{0};
  dir_ = std::filesystem::temp_directory_path() /
         ("nivra-harvest-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

CaseDir::~CaseDir() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void CaseDir::write(const std::string& name, const std::string& text) const {
  keepSeed(name, text);
  std::ofstream out(dir_ / name, std::ios::binary);
  out << text;
}

std::string CaseDir::read(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool CaseDir::exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

// The reader tests run no batch program.
int runBatch(const std::filesystem::path&) { return -1; }

}  // namespace nivra::test
