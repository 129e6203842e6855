#pragma once
// The equation in hand: which equation the shared coefficient arrays hold,
// its assembly over a cell range, its relaxation and the checks of its
// coefficients; and what every equation reads: the density of the water,
// the values of the time series and the discharge that balances an outflow
// group.
#include <string>

namespace nivra {

struct Model;
enum class TimeiQuantity : unsigned;
template <class T>
class Array;
template <class T>
class Array2;

// ---- water density and time series (water_density.cpp, time_series.cpp) ----
// Water density (kg/m3) at the temperature theta (deg C), the one law of
// every density term: 999.9726 (1 - 9.297173e-6 |theta - 4.029325|^1.894816).
double waterDensity(double theta);
// The temperature part of that law, |theta - 4.029325|^1.894816.
double densityAnomaly(double theta);
// (rho(thetaA) - rho(thetaB)) / 1000, formed from the temperature parts so
// that nearly equal temperatures lose no digits.
double relativeDensityDifference(double thetaA, double thetaB);

// ---- values of the "timei" series at the simulated time ----
// Each quantity of the series has its own records, those that gave it
// (`TimeiGivenBits`): it is interpolated over them alone, as if the file
// held no other record, and a record of another kind between them changes
// nothing of it. Between two of them the value is linear in time, after the
// last it is the last one's; before the first it is extended along the
// first two (`Extend`) or held at the first (`Hold`). Two records with the
// same time give the earlier one's value before that time and the later
// one's from it on. A single record holds for all times.
enum class BeforeFirst { Extend, Hold };
// Where the simulated time lies among the records that gave q (of the
// first `records`): the value there is w v(before) + (1 - w) v(after).
struct SeriesPlace {
  int before = -1;  // -1 while no record gave the quantity
  int after = -1;
  double w = 0.0;   // weight of `before`
  bool given() const { return after >= 0; }
  template <class Value>
  double of(Value&& value) const {
    return before == after ? value(after) : w * value(before) + (1.0 - w) * value(after);
  }
};
SeriesPlace seriesPlace(const Model& m, TimeiQuantity q, long long records,
                        BeforeFirst rule = BeforeFirst::Extend);
// The place of the discharges of groups 1..9 (`TimeiDischarge` columns
// 1..9), which the D, N and Q records give.
SeriesPlace dischargePlace(const Model& m, BeforeFirst rule = BeforeFirst::Extend);
// The discharges in force of groups 1..9 (`GroupDischarge`, l/s), as the
// flow's boundaries, the continuity defect and the sediment stage take them:
// the groups' own, or, when the series gives them, their values at the
// simulated time (m3/s in the series) for groups 1 and 2 and every group
// with surfaces. Whether the series gave them.
bool groupDischarges(Model& m);
// Column `column` of a per-record table of the series (wind, discharges)
// for quantity q at the simulated time; `otherwise` when no record gave it,
// or without table or column.
double timeSeriesValue(const Model& m, TimeiQuantity q, const Array2<double>& table, int column, double otherwise);
// The same for a series of one value per record (a water level).
double timeSeriesValue(const Model& m, TimeiQuantity q, const Array<double>& series, double otherwise);
// The record of the time step in force at the simulated time among those
// that gave q: the first at or after it, else the last; -1 without one.
int seriesRecordAtOrAfter(const Model& m, TimeiQuantity q);
// The inflow concentration that the M data set of discharge group `group`
// and component or size `entry` gives at the simulated time: its column of
// the M and N records when the last read of "timei" gave them, its own
// value otherwise.
double mDataSetValue(const Model& m, int group, int entry);
// The wind drag law of F 73 (0, 1 or 2; any other option returns W) for
// the wind speed W (m/s): the squared speed the wind stress scales with.
double windDragLaw(int option, double W);

// ---- discharge balance (discharge_balance.cpp) ----
// The discharge (l/s) outflow group k (1..9) must carry to balance the
// others: the discharges in force of the other groups (subtracted for a
// group whose G 7 record has a non-zero first integer) plus the water the
// last surface update released, floored at 0.
double balanceDischarge(const Model& m, int k);

// ==== equation coefficient set and coefficient checks ====
// (the per-cell conventions are inline in discretisation/equation/coefficient_set.h)

// ---- selecting the equation ----
// Sets Equation and points the aliases at its arrays: Cf at the variable
// (1 Cxvel, 2 Cyvel, 3 Czvel, 4 the pressure-correction array, 5 Ckinen,
// 6 Cepsilon, 7 row `row` of Cconc, 8 and above row Equation - 8 of
// Cquality), Cf_old at its previous time level (null in a steady run and for
// the pressure correction), CurrentOlderValues at the level before that
// (U, V, W with F 208 above 0; null otherwise). False, and nothing changed,
// when the variable has no array.
bool selectEquation(Model& m, int equation, int row = 0);

// ---- assembly over a cell range (first..last; one piece of a region may
// call them for its own cells) ----
// Zeroes the six neighbour coefficients, and the six second-neighbour ones
// when the equation uses the 13-point stencil.
void clearNeighbourCoefficients(Model& m, int first, int last);
// Zeroes Cap and Csource.
void clearCentreAndSource(Model& m, int first, int last);
// Whether the neighbour sum takes the list coefficients of nested sides.
enum class NestedLists { Add, Leave };
// Cap += the six neighbour coefficients, the six second-neighbour ones when
// the equation uses the 13-point stencil, and with NestedLists::Add on a
// nested grid (F 137) every list coefficient of a nested side.
void addNeighbourSum(Model& m, int first, int last, NestedLists lists = NestedLists::Add);
// The under-relaxation factor of the current equation: the working factor
// of the flow equations (VelocityRelax for U, V and W, PressureRelax,
// KinEnergyRelax, EpsilonRelax), else its K 3 entry (1 beyond the table).
double relaxationFactor(const Model& m);
// Under-relaxes the current equation with factor α against the present
// values behind Cf (relaxCell).
void relaxEquation(Model& m, int first, int last, double alpha);
// The velocity equations' relaxation: VelocityRelax with its stored inverse.
void relaxVelocityEquation(Model& m, int first, int last);

// ---- checks and diagnostic dumps (log "boogie") ----
// Sets the six neighbour coefficients of first..last to the marker -10
// (with K 6 of equation 1 at 1 and F 223 = 2 also the second-neighbour ones).
void ResetCoefficients(Model& m, int first, int last);
// With F 223 = 1: one line for every neighbour coefficient of
// FirstCell..LastCell below -0.01. Reports only; the run goes on.
void CheckCoefficients(Model& m);
// Writes the stencil of cell c whose centre coefficient is out of range and
// ends the computation with 1 (inside a region: recorded, raised after it).
void DumpCapError(Model& m, int c);
// Writes the stencil of the watched cell F 218 value 2 (`inner`: the inner
// iteration); the run goes on.
void Bugtrap(Model& m, int inner);
// The stencil lines of cell c that the watched-cell dumps share, sides in
// the order w, s, e, n, t, b: Cf, Cap and Csource, the flow values and
// volume, the neighbour cells and coefficients, the lateral face areas, the
// face fluxes and CinvAp of c and its neighbours. The watched cell of F 218
// adds the numbers and cells of its faces; the pressure-correction dump
// labels the last line "Neigbours+l invAp".
enum class StencilLines { WatchedCell, PressureCorrection };
std::string cellStencilLines(Model& m, int c, StencilLines kind);

}  // namespace nivra
