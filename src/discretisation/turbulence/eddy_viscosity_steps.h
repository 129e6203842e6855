#pragma once
// The steps of the eddy viscosity that work on whole water columns and
// blocks (eddy_viscosity_columns.cpp), called by EddyViscosity in its order.
#include "discretisation/equation/face_kernels.h"
#include "model/model.h"

namespace nivra::eddy {

// The cells one call of EddyViscosity works on: the whole columns whose bed
// cells it owns (a..b), and whether it also writes the block cells that lie
// outside the computation range (only one call of the range does).
struct Ownership {
  int a = 1, b = 0;                    // owned cells, whole columns
  int rangeFirst = 1, rangeLast = 0;   // the computation range the call is a piece of
  bool writesOutside = true;
  bool owns(int c) const { return c >= a && c <= b; }
  bool mayWrite(int c) const { return owns(c) || (writesOutside && (c < rangeFirst || c > rangeLast)); }
};

// Half the water depth of column b.
inline double halfDepth(const Model& m, int b) { return 0.5 * m.Bdepth[b]; }

// Model 7: the wind viscosity of each column, 220 u_w H.
void windColumns(Model& m, const Ownership& o, double base, double uw);
// The viscosity of a sliding block, F 236 value 2.
void slideBlockViscosity(Model& m, const Ownership& o);
// The vertical viscosity of turbulence models 8 to 13.
void verticalViscosityColumns(Model& m, const Ownership& o);
// The bed-form factor and the bed-form/Froude term.
void bedFormTerms(Model& m, const Ownership& o);
// The viscosity of the extra (slide) blocks; `last` is the end of
// the computation the call belongs to.
void slideBlockColumns(Model& m, const Ownership& o, int last);

}  // namespace nivra::eddy
