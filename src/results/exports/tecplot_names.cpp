// The variable names of the Tecplot files. Inside the quotes of a Tecplot
// variables line a name may hold blanks and commas, so the names stand as
// the users of these files have always seen them, trailing blanks included.
#include <string>

#include "model/c_locale.h"
#include "model/model.h"
#include "results/exports/export_fields.h"

namespace nivra {

namespace {

// The names both Tecplot files give alike; null for the others.
const char* commonTecplotName(char letter) {
  switch (letter) {
    case 'A': return "Reynolds number";
    case 'B': return "Bed slope ";
    case 'C': return "Secondary current angle ";
    case 'D': return "Depth-averaged velocity";
    case 'F': return "Froude number";
    case 'O': return "Potential bed concentration ";
    case 'V': case 'u': return "Horiz. velocity";
    case 'b': return "Bed form height";
    case 'e': return "Epsilon";
    case 'h': return "Roughness/Depth";
    case 'l': return "Bed sediment thickness";
    case 'r': return "Roughness";
    case 's': return "Bed movement";
    case 't': return "Sediment thickness";
    case 'v': return "Water level";
    case 'x': return "Temperature gradient";
    case 'y': return "Depth";
    case 'z': return "Bed level";
    default: return nullptr;
  }
}

// The names both files number by the record's first integer; null for the others.
const char* numberedTecplotName(char letter) {
  switch (letter) {
    case 'E': return "Residual epsilon %d ";
    case 'H': return "Residual horizontal velocity %d ";
    case 'K': return "Residual k %d ";
    case 'P': return "Porosity %d ";
    case 'R': return "Residual pressure %d ";
    case 'W': return "Residual vertical velocity %d ";
    case 'd': return "Eddy-viscosity-horiz %d ";
    case 'k': return "Turbulent k %d ";
    case 'q': return "Water Quality %d ";
    case 'w': return "Uz %d ";
    default: return nullptr;
  }
}

int sieveHundredths(double sieveFraction) { return static_cast<int>(100.0 * sieveFraction); }

}  // namespace

std::string tecplotFEFieldName(const Model& m, const OutputVarRec& var, double sieveFraction) {
  if (const char* name = commonTecplotName(var.letter)) return name;
  if (const char* format = numberedTecplotName(var.letter)) return cformat(format, var.int1);
  switch (var.letter) {
    case 'I': return cformat("Eddy-viscosity-vert %d ", var.int1);
    case 'L': return "Top sediment layer thickness";
    case 'a': return cformat("D%2d layer %d", sieveHundredths(sieveFraction), m.view.OutputVarIndex1 + 1);
    case 'c': return cformat("Sediment conc. lev %d size %d", var.int1, var.int2);
    case 'f': return cformat("Bed sediment fraction, size %d", var.int2);
    case 'g': return "Water_level";
    case 'i': return "No_cells vertical direction";
    case 'm': return "Bed_shear";
    case 'p': return cformat("Pressure_%d ", var.int1);
    default: return "Error";
  }
}

std::string tecplotPlanFieldName(const OutputVarRec& var, double sieveFraction) {
  if (const char* name = commonTecplotName(var.letter)) return name;
  if (const char* format = numberedTecplotName(var.letter)) return cformat(format, var.int1);
  switch (var.letter) {
    case 'I': return cformat("Eddy-viscosity-vert%d ", var.int1);
    case 'L': return cformat("Sediment layer %d thickness", var.int1);
    case 'N': return cformat("Bed solid fraction layer %d ", var.int1);
    case 'a': return cformat("D%2d level %d", sieveHundredths(sieveFraction), var.int1);
    case 'c': return cformat("Sediment conc. lev %d size %d", var.int1, var.int2);
    case 'f': return cformat("Bed sediment fraction, size %d, level %d", var.int2, var.int1);
    case 'i': return "No. cells vertical direction";
    case 'm': return "Bed shear";
    case 'o': return "Maximum size fraction ";
    case 'p': return cformat("Pressure %d ", var.int1);
    default: return "Error";
  }
}

}  // namespace nivra
