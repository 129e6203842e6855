// Bed concentration of a bed of sand mixed with clay (F 84 = 7): above 8 %
// clay the bed erodes as mud, below 5 % as sand, and between the two the
// concentrations blend.
#include <algorithm>
#include <cmath>

#include "model/c_locale.h"
#include "model/model.h"
#include "model/replacing_file.h"
#include "sediment/transport/bed_concentration.h"

namespace nivra {

namespace {

// Erosion of the mud: the critical shear of the packed clay bed and the
// concentration its excess shear gives.
double cohesiveConcentration(const KonsformInput& in) {
  const double phi = in.solidFraction;
  const double rhoB = std::min(1.0 - phi + 2.65 * phi, 1.8);
  const double tauce = (51796.8 * in.d50 + 0.029 * std::pow(rhoB / 1.8, 10.0) / in.d50) / 77.5;
  if (tauce > in.tau) return 0.0;
  return (in.tau / tauce - 1.0) * 4e-6 / in.fallVelocity / 2650.0;
}

}  // namespace

double konsform(Model& m, const KonsformInput& in) {
  const double ratio = in.d / in.d50;
  const double xi = std::pow(std::log10(19.0) / std::log10(19.0 * ratio), 2.0);
  const double A = xi * ratio * in.tauc, B = ratio * in.tauc;
  const double T7 = (in.tau - A) / B;
  const double tauSkin = in.tau / (1.0 + T7);
  const double cc = cohesiveConcentration(in);
  double cn = 0.0;
  if (!(in.tau - tauSkin < 1e-6 || tauSkin < 0.0)) {
    const auto& k = m.ctl.RijnConcCoeff;
    cn = k[0] * std::max(in.d, 0.001) * std::pow(T7, k[1]) / (in.a * std::pow(in.dstar, k[2]));
  }
  const double p = in.clayFraction;
  double c = cn;
  int which = 3;
  if (p > 0.08) {
    c = cc;
    which = 1;
  } else if (p > 0.05) {
    c = (p / 0.03 - 1.6666666666666667) * cc + (2.666666666666667 - p / 0.03) * cn;
    which = 2;
  }
  if (c < 0.0 || std::isnan(c)) {
    // The report is a hint only: a "test" that cannot take it skips it, and
    // the concentration is 0 either way.
    appendFile(m.path("test"), cformat("Achtung: konsform < 0: %.6f size %.6f Fall %i \n ", c, in.d, which));
    c = 0.0;
  }
  return c;
}

}  // namespace nivra
