// Growth and uptake of the water-quality components limited by light,
// nutrients and temperature, and the exponential second-order reaction.
//
// The light at a cell is the irradiance at the surface I0 (from the time
// series) times exp(-eps z), z the depth of the cell's centre; eps comes
// from the record and, for the self-shading types, from the concentrations
// of the cell itself, applied over the whole depth above it. The light
// saturation is f(I, Is) = 1 - exp(-I / Is). A rate mu per day grows C in
// the cell by exp(mu K dt / N) - 1 over one inner iteration; an uptake
// removes the same amount.
#include <algorithm>
#include <cmath>

#include "model/equation_state.h"
#include "waterquality/quality_terms.h"

namespace nivra {

using namespace quality;

namespace {

// The types in the order in which they act.
constexpr int KineticOrder[] = {152, 162, 81,  42,  6100, 281, 361, 252, 291, 371, 261,
                                121, 272, 151, 161, 282,  132, 133, 113, 221, 131, 51};

bool usesIrradiance(int type) {
  return type == 42 || type == 152 || type == 162 || type == 272 || type == 281 || type == 291;
}

// mu limited first from below, then from above.
double limited(double mu, double lower, double upper) { return std::min(std::max(mu, lower), upper); }

// The growth rate per day of a growth type (0 for the others).
double growthRate(const RecordCell& v) {
  const Reaction& r = v.r;
  switch (r.r.type) {
    case 42: return r.p(3) * lightSaturation(v.positiveLight(r.p(1) * v.C() + r.p(2)), r.p(4));
    case 152: return limited(r.p(2) * lightSaturation(v.light(r.p(1)), r.p(3)), r.p(4), r.p(5));
    case 162:
      return limited(r.p(3) * lightSaturation(v.positiveLight(r.p(1) * v.a(1) + r.p(2)), r.p(4)), r.p(5), r.p(6));
    case 272: {
      const double I = v.positiveLight(r.p(1) * v.a(1) + r.p(2));
      const double nutrient = v.a(2) / (r.p(5) + NoDivisionByZero + v.a(2));
      return limited(std::min(r.p(3) * lightSaturation(I, r.p(4)), nutrient), r.p(6), r.p(7));
    }
    case 281: {
      const double I = v.positiveLight(r.p(1) * v.C() + r.p(2));
      return std::min({r.p(3) * lightSaturation(I, r.p(4)), r.p(5) * monod(v.a(1), r.p(6)),
                       r.p(5) * monod(v.a(2), r.p(7))}) *
             v.theta(8);
    }
    case 252:
      return std::min(r.p(1) * lightSaturation(v.a(1), r.p(2)), r.p(3) * monod(v.a(2), r.p(4))) * v.theta(5);
    case 361:
      return std::min({r.p(1) * lightSaturation(v.a(1), r.p(2)), r.p(3) * monod(v.a(2), r.p(4)),
                       r.p(3) * monod(v.a(3), r.p(5))}) *
             v.theta(6);
    default: return 0.0;
  }
}

// The uptake rate per day of an uptake type, yield included (0 for the others).
double uptakeRate(const RecordCell& v) {
  const Reaction& r = v.r;
  switch (r.r.type) {
    case 291: {
      const double I = v.positiveLight(r.p(1) * v.a(1) + r.p(2));
      return std::min({r.p(3) * lightSaturation(I, r.p(4)), r.p(5) * monod(v.C(), r.p(6)),
                       r.p(5) * monod(v.a(2), r.p(7))}) *
             v.theta(8) * r.p(9);
    }
    case 371:
      return std::min({r.p(1) * lightSaturation(v.a(1), r.p(2)), r.p(3) * monod(v.C(), r.p(4)),
                       r.p(3) * monod(v.a(2), r.p(5))}) *
             v.theta(6) * r.p(7);
    case 261:
      return std::min(r.p(1) * lightSaturation(v.a(1), r.p(2)), r.p(3) * monod(v.C(), r.p(4))) * v.theta(5) *
             r.p(6);
    default: return 0.0;
  }
}

// One record over every cell.
void applyRecord(Model& m, const QualityCell& q, const Reaction& r) {
  if (lightMigrationType(r.r.type)) return applyLightMigration(m, q, r);
  const double I0 = usesIrradiance(r.r.type) ? surfaceIrradiance(m) : 0.0;
  for (int i = 1; i <= m.grid.NoCells; ++i) {
    const RecordCell v{m, q, r, i, I0};
    if (r.r.type == 121)
      m.Csource[i] += secondOrderSource(m, i, r.p(1), r.p(2), v.a(1), v.C());
    else
      m.Csource[i] += growthSource(m, i, growthRate(v), v.C()) - growthSource(m, i, uptakeRate(v), v.C());
  }
}

}  // namespace

namespace quality {

int waterQualityKinetics(Model& m) {
  if (m.ctl.NoQRecords == 0) return 0;
  const QualityCell q{m, m.eq.Equation - FirstQualityEquation};
  for (int type : KineticOrder)
    for (int k = 0; k < m.ctl.NoQRecords; ++k) {
      const WaterQualityRecord& r = m.ctl.QRecord[static_cast<size_t>(k)];
      if (r.component == q.c && r.type == type) applyRecord(m, q, Reaction{r});
    }
  return 0;
}

}  // namespace quality

}  // namespace nivra
