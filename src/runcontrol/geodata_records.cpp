/*
 * Hands geodata points one by one to a callback, counting them up to the first record that ends
 * the pass, and picks the case's geodata file name.
 */
#include "runcontrol/geodata_records.h"

#include <filesystem>
#include <memory>
#include <string>

namespace nivra {

GeodataCount passGeodataPoints(GeodataScanner& scan, const std::function<void(const GeodataScanner&)>& take) {
  GeodataCount c;
  for (;;) {
    const GeodataRecord r = scan.next();
    if (r == GeodataRecord::Point) {
      ++c.points;
      if (take) take(scan);
      continue;
    }
    if (r == GeodataRecord::Window) continue;
    // End, Incomplete and Limit all stop here; points met before a bad record are already counted
    // and taken.
    c.end = r;
    return c;
  }
}

long long scanGeodataPoints(Model& m, const std::function<void(double x, double y, double z)>& take) {
  std::unique_ptr<TextFile> in = TextFile::open(m.path("geodata"), m.log);
  if (!in) return -1;
  GeodataScanner scan(*in, GeodataFormat::Geodata, m);
  const GeodataCount counted = passGeodataPoints(scan, [&](const GeodataScanner& s) { take(s.x, s.y, s.z); });
  in->recordsRead(counted.points);
  return counted.points;
}

std::string geodataFileName(const Model& m) {
  std::error_code ec;
  // With ec passed, a failed file check counts as absent instead of throwing.
  const auto there = [&](const std::string& name) { return std::filesystem::is_regular_file(m.path(name), ec); };
  if (m.ctl.MpiBlocks > 0) {
    const std::string partition = "geodata.mpi" + std::to_string(m.ctl.MpiBlocks);
    // With MpiBlocks 4 only geodata.mpi4 will do; the plain names are not tried.
    return there(partition) ? partition : std::string();
  }
  for (const char* name : {"geodata", "geodatk", "geodatm"})
    if (there(name)) return name;
  return {};
}

}  // namespace nivra
