// What a "timei" series gives is what the run uses, and nothing else: a
// sediment run on the straight reach (one size, inflow group 1, 1.5 m3/s
// of F 237) with each record kind alone and together, each with a
// constant and with a varying value. The sediment that came in is checked
// against arithmetic done here: every time step n brings
// 1000 Q(t) c(t) dt 2.65 kg at t = n dt (l/s of water times the volume
// fraction of solids times the relative density), Q and c linear between
// the records at 0 s and 40 s. A quantity the series does not give keeps
// its control-file value: a series of discharges keeps the M data set's
// concentration, a series of sediment the discharge of F 237.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/model.h"
#include "support/reach_case.h"

namespace nivra {
namespace {

constexpr int Steps = 4;          // K 1
constexpr double Dt = 10.0;       // F 33, s
constexpr double End = 40.0;      // time of the last record, s
constexpr double Density = 2.65;  // relative density of the grains (F 11)

using Series = std::function<double(double)>;
Series constant(double v) {
  return [v](double) { return v; };
}
// From a at 0 s to b at End, linear.
Series rising(double a, double b) {
  return [a, b](double t) { return a + (b - a) * t / End; };
}

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// A record at 0 s and one at End, `lead` the letter and what comes before
// the values, `tail` what follows them.
std::string twoRecords(const std::string& letter, const std::string& head, const Series& v,
                       const std::string& tail = "") {
  std::string s;
  for (double t : {0.0, End}) s += letter + " " + num(t) + " " + head + num(v(t)) + tail + "\n";
  return s;
}
// Discharges of groups 1 and 2 (in and out) and none for 3..9.
std::string nineDischarges(double t, const Series& q) {
  return num(q(t)) + " " + num(q(t)) + " 0 0 0 0 0 0 0";
}
std::string records(const std::string& letter, const Series& q, const std::string& before = "",
                    const std::string& after = "") {
  std::string s;
  for (double t : {0.0, End}) s += letter + " " + num(t) + " " + before + nineDischarges(t, q) + after + "\n";
  return s;
}
// D or Q: the discharges of groups 1..9.
std::string dRecords(const Series& q) { return records("D", q); }
std::string qRecords(const Series& q) { return records("Q", q); }
// N: time step, nine discharges, the concentration of the one M data set.
std::string nRecords(const Series& q, const Series& c) {
  std::string s;
  for (double t : {0.0, End}) s += "N " + num(t) + " " + num(Dt) + " " + nineDischarges(t, q) + " " + num(c(t)) + "\n";
  return s;
}
// H: two water levels, those of the reach.
std::string hRecords() { return "H 0 10 10\nH " + num(End) + " 10 10\n"; }
// I: two discharges (not those of the groups), two levels, the sediment of the inflow group.
std::string iRecords(const Series& c) { return twoRecords("I", "0 0 10 10 ", c); }
// J: as I with a time step.
std::string jRecords(const Series& c) { return twoRecords("J", "0 0 10 10 " + num(Dt) + " ", c); }
// M: a time step and the concentration of the one M data set.
std::string mRecords(const Series& c) { return twoRecords("M", num(Dt) + " ", c); }

struct Row {
  const char* name;
  std::string timei;  // "" for none
  std::string mDataSet;
  Series Q;           // m3/s the inflow group brings
  Series c;           // volume fraction of its sediment
};

double expectedInflow(const Row& row) {
  double kg = 0.0;
  for (int n = 1; n <= Steps; ++n) kg += 1000.0 * row.Q(n * Dt) * row.c(n * Dt) * Dt * Density;
  return kg;
}

TEST(TimeiSeries, EachRecordKindGivesItsOwnQuantitiesToTheSedimentInflow) {
  const std::string M = "M 1 1 0.001\n";
  const Series F237 = constant(1.5), mValue = constant(0.001);
  const Row rows[] = {
      {"no series", "", M, F237, mValue},
      // discharges alone: the M data set's concentration stays
      {"D constant", dRecords(constant(2.0)), M, constant(2.0), mValue},
      {"D varying", dRecords(rising(1.0, 3.0)), M, rising(1.0, 3.0), mValue},
      {"Q constant", hRecords() + qRecords(constant(2.0)), M, constant(2.0), mValue},
      {"Q varying", hRecords() + qRecords(rising(1.0, 3.0)), M, rising(1.0, 3.0), mValue},
      // discharges and the M data set's concentration
      {"N constant", nRecords(constant(2.0), constant(0.002)), M, constant(2.0), constant(0.002)},
      {"N varying", nRecords(rising(1.0, 3.0), rising(0.001, 0.003)), M, rising(1.0, 3.0), rising(0.001, 0.003)},
      // the M data set's concentration alone: the discharge of F 237 stays
      {"M constant", mRecords(constant(0.002)), M, F237, constant(0.002)},
      {"M varying", mRecords(rising(0.001, 0.003)), M, F237, rising(0.001, 0.003)},
      // the sediment of the inflow group alone, without M data sets
      {"I constant", iRecords(constant(0.002)), "", F237, constant(0.002)},
      {"I varying", iRecords(rising(0.001, 0.003)), "", F237, rising(0.001, 0.003)},
      {"J constant", jRecords(constant(0.002)), "", F237, constant(0.002)},
      {"J varying", jRecords(rising(0.001, 0.003)), "", F237, rising(0.001, 0.003)},
      // together: each quantity from the records that give it
      {"I and D", iRecords(rising(0.001, 0.003)) + dRecords(rising(1.0, 3.0)), "", rising(1.0, 3.0),
       rising(0.001, 0.003)},
      {"J and Q", jRecords(constant(0.002)) + qRecords(rising(1.0, 3.0)), "", rising(1.0, 3.0), constant(0.002)},
      {"M and D", mRecords(rising(0.001, 0.003)) + dRecords(constant(2.0)), M, constant(2.0),
       rising(0.001, 0.003)},
      {"M and Q", mRecords(constant(0.002)) + qRecords(rising(1.0, 3.0)), M, rising(1.0, 3.0), constant(0.002)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    test::ReachRun r;
    r.dir.write("koosurf", test::reachKoosurf());
    if (!row.timei.empty()) r.dir.write("timei", row.timei);
    test::runCase(r, "T sediment reach\nG 1 10 20 11 1\nF 2 YHUS\nF 314 1 1\nF 237 1 1.5\nF 237 2 1.5\nK 1 " +
                         std::to_string(Steps) + " 5\nF 37 1\nN 0 1 1.0\nS 1 0.001 0.01\nF 33 " + num(Dt) +
                         " 1\n" + row.mDataSet);
    ASSERT_EQ(r.code, 0) << r.log;
    const double want = expectedInflow(row);
    EXPECT_NEAR(r.m->sed.SedInflowMass, want, 1e-9 * want) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);
  }
}

}  // namespace
}  // namespace nivra
