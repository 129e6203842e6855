#include "runcontrol/geodata_records.h"

#include <memory>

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

}  // namespace nivra
