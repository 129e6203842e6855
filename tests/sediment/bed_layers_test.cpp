// The stack of bed layers under a column: sediment is neither made nor lost
// by deposits, erosion, merges and splits (what the bed cannot supply is
// left as a deficit), the top index stays inside the stack, and the
// merge, split, mixing and report rules of a deposit and an erosion.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "model/model.h"
#include "sediment/sediment.h"
#include "support/fatal_exit.h"
#include "support/sized_model.h"

namespace nivra {
namespace {

// Column the tests work on, and its two neighbours that must stay as they are.
constexpr int B = 5;

struct StackSetup {
  int sizes = 2;
  int layers = 3;
  double packing = 0.5;      // F 26: solid fraction of new deposits
  double unit = 0.02;        // F 106: unit thickness of the layers
  int deepErosion = 1;       // F 412
};

struct Stack : test::SizedModel {
  explicit Stack(const StackSetup& s)
      : SizedModel({.maxI = 3, .maxJ = 2, .maxK = 3}, test::Arrays::All, [&](Model& m) {
          m.ctl.TransientSediment = 3;
          m.ctl.NoSizes = s.sizes;
          m.ctl.NoLayers = s.layers;
          m.ctl.F26Value = s.packing;
          m.ctl.MinLayerThickness = s.unit;
          m.ctl.F412Option = s.deepErosion;
        }) {
    // Every layer row packed as new deposits, as a sediment run starts.
    for (int l = 0; l <= m.ctl.NoLayers; ++l)
      for (int b = 1; b < static_cast<int>(m.Bnolayers.size()); ++b) m.Bsolidfraction(l, b) = m.ctl.F26Value;
  }

  // Layer l of column B: bulk thickness and size fractions 1..NoSizes.
  void layer(int l, double thickness, const std::vector<double>& fractions) {
    m.BSedDistrib(l, 0, B) = thickness;
    for (size_t s = 0; s < fractions.size(); ++s) m.BSedDistrib(l, s + 1, B) = fractions[s];
  }
  // A stack of layers 0.. given bottom up, the last one on top.
  void stack(const std::vector<std::pair<double, std::vector<double>>>& layers) {
    for (size_t l = 0; l < layers.size(); ++l) layer(static_cast<int>(l), layers[l].first, layers[l].second);
    m.Bnolayers[B] = static_cast<int>(layers.size()) - 1;
  }
  void slide(const std::vector<double>& change) {
    for (size_t s = 0; s < change.size(); ++s) m.Bslide(s + 1, B) = change[s];
  }
  double t(int l) const { return m.BSedDistrib(l, 0, B); }
  double f(int l, int s) const { return m.BSedDistrib(l, s, B); }
  int top() const { return m.Bnolayers[B]; }
  double deficit(int s) const { return m.Bsizework4(s, B); }
  // Solid volume of size s in layer l.
  double solids(int l, int s) const { return t(l) * m.Bsolidfraction(l, B) * f(l, s); }
  // Solid volume of size s in the whole column.
  double columnSolids(int s) const {
    double v = 0.0;
    for (int l = 0; l <= top(); ++l) v += solids(l, s);
    return v;
  }
};

// ---- conservation over random stacks ----

// Random full stacks of 1 to 7 sizes and 2 to 6 layers take a long series
// of deposits and erosions of random size, some far deeper than the stack.
// With every layer packed alike, each call changes the solid volume of a
// size by exactly what the step brings (F 26 x Bslide) except what the bed
// could not supply, which is left in Bsizework4 (<= 0):
//   after = before + deposit - erosion - deficit.
// Each stack starts once with sediment in every layer and once empty, a
// bed at its non-erodible level that gets its sediment from the inflow
// only: the first deposit there merges two empty layers, and an erosion of
// all that came since mixes the stack down to them. Every thickness and
// solid fraction stays a number, the solid fractions above 0.
TEST(BedLayerStack, RandomDepositsAndErosionsKeepEverySizeAndTheStackSound) {
  std::mt19937 rng(20261215);
  std::uniform_real_distribution<double> unit01(0.0, 1.0);
  for (bool emptyBed : {false, true})
    for (int sizes : {1, 2, 3, 7})
      for (int layers = 2; layers <= 6; ++layers) {
        SCOPED_TRACE(std::string(emptyBed ? "empty bed, " : "") + "sizes " + std::to_string(sizes) + ", layers " +
                     std::to_string(layers));
        const double packing = 0.3 + 0.4 * unit01(rng);
        Stack c({.sizes = sizes, .layers = layers, .packing = packing, .unit = 0.02});
        Model& m = c.m;
        // The neighbours hold marks that no call may change.
        for (int l = 0; l <= layers; ++l)
          for (int s = 0; s <= sizes; ++s) m.BSedDistrib(l, s, B - 1) = m.BSedDistrib(l, s, B + 1) = 7.0;
        m.Bnolayers[B - 1] = m.Bnolayers[B + 1] = 1;
        m.Bslide(1, B - 1) = m.Bslide(1, B + 1) = 3.0;

        m.Bnolayers[B] = layers - 1;
        for (int l = 0; l < layers; ++l) {
          std::vector<double> fr(sizes);
          double sum = 0.0;
          for (double& x : fr) sum += (x = unit01(rng) < 0.2 ? 0.0 : unit01(rng));
          if (sum == 0.0) fr[0] = sum = 1.0;
          for (double& x : fr) x /= sum;
          c.layer(l, emptyBed ? 0.0 : 0.001 + 0.4 * unit01(rng), fr);
        }

        for (int step = 0; step < 400; ++step) {
          std::vector<double> before(sizes + 1), change(sizes + 1);
          double net = 0.0;
          for (int s = 1; s <= sizes; ++s) {
            before[s] = c.columnSolids(s);
            change[s] = m.Bslide(s, B) = (unit01(rng) - 0.55) * 0.2;
            m.Bsizework4(s, B) = 0.0;
            net += change[s];
          }
          // Mostly the net change of the sizes; sometimes an erosion deeper
          // than the whole stack or no change at all.
          const double r = unit01(rng);
          const double dz = r < 0.1 ? -2.0 : r < 0.15 ? 0.0 : net;
          const int entryTop = c.top();
          ChangeLayers(m, B, dz);

          ASSERT_GE(c.top(), 0);
          ASSERT_LE(c.top(), layers - 1);
          if (dz > 0.0) {
            EXPECT_GE(c.top(), entryTop);
          }
          for (int s = 1; s <= sizes; ++s) {
            const double deficit = c.deficit(s);
            EXPECT_LE(deficit, 0.0);
            // Deposition and erosion move F 26 x Bslide of solids (every layer
            // is packed at F 26); dz = 0 moves nothing.
            const double moved = dz == 0.0 ? 0.0 : packing * change[s];
            const double deposit = std::max(moved, 0.0), erosion = std::max(-moved, 0.0);
            const double expected = before[s] + deposit - erosion - deficit;
            const double scale = before[s] + deposit + erosion - deficit;
            ASSERT_NEAR(c.columnSolids(s), expected, 1e-12 * scale) << "step " << step << ", size " << s << ", dz " << dz;
          }
          for (int l = 0; l <= c.top(); ++l) {
            ASSERT_TRUE(std::isfinite(c.t(l))) << "step " << step << ", layer " << l;
            ASSERT_GT(m.Bsolidfraction(l, B), 0.0) << "step " << step << ", layer " << l;
            EXPECT_GE(c.t(l), 0.0);
            if (c.t(l) <= 1e-9) continue;  // an emptied layer holds no composition
            double sum = 0.0;
            for (int s = 1; s <= sizes; ++s) sum += c.f(l, s);
            ASSERT_NEAR(sum, 1.0, 1e-9) << "step " << step << ", layer " << l;
          }
          if (dz > 0.0) {
            for (int s = 1; s <= sizes; ++s) EXPECT_GE(m.Bslide(s, B), 0.0);
          }
        }
        for (int l = 0; l <= layers; ++l)
          for (int s = 0; s <= sizes; ++s) {
            EXPECT_EQ(m.BSedDistrib(l, s, B - 1), 7.0);
            EXPECT_EQ(m.BSedDistrib(l, s, B + 1), 7.0);
          }
        EXPECT_EQ(m.Bnolayers[B - 1], 1);
        EXPECT_EQ(m.Bslide(1, B + 1), 3.0);
        // Sound layers only: nothing was reported.
        EXPECT_EQ(c.log().find("Error in function"), std::string::npos);
      }
}

// The fraction update changes the stacks of all columns from the threads of
// one parallel loop: every call stays in its own column, so the columns end
// exactly as one after the other.
TEST(BedLayerStack, ColumnsChangedSideBySideEndAsInTurn) {
  const int sizes = 3, layers = 4;
  Stack c({.sizes = sizes, .layers = layers, .packing = 0.55, .unit = 0.02});
  Model& m = c.m;
  const int columns = static_cast<int>(m.Bnolayers.size());
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit01(0.0, 1.0);
  for (int b = 1; b < columns; ++b) {
    m.Bnolayers[b] = layers - 1;
    for (int l = 0; l < layers; ++l) {
      m.BSedDistrib(l, 0, b) = 0.01 + 0.3 * unit01(rng);
      double sum = 0.0;
      for (int s = 1; s <= sizes; ++s) sum += (m.BSedDistrib(l, s, b) = unit01(rng));
      for (int s = 1; s <= sizes; ++s) m.BSedDistrib(l, s, b) /= sum;
    }
  }
  std::vector<std::vector<double>> slides(columns, std::vector<double>(sizes + 1));
  for (auto& column : slides)
    for (int s = 1; s <= sizes; ++s) column[s] = (unit01(rng) - 0.5) * 0.3;
  auto dzOf = [&](int b) { return b % 5 == 0 ? -1.0 : slides[b][1] + slides[b][2] + slides[b][3]; };
  auto stepAll = [&](bool parallel) {
    for (int b = 1; b < columns; ++b)
      for (int s = 1; s <= sizes; ++s) m.Bslide(s, b) = slides[b][s];
#pragma omp parallel for schedule(static) num_threads(4) if (parallel)
    for (int b = 1; b < columns; ++b) ChangeLayers(m, b, dzOf(b));
  };
  const Array3<double> startLayers = m.BSedDistrib;
  const Array2<double> startPacking = m.Bsolidfraction;
  const Array<int> startTops = m.Bnolayers;
  stepAll(false);
  const Array3<double> inTurn = m.BSedDistrib;
  const Array<int> topsInTurn = m.Bnolayers;
  const Array2<double> deficitsInTurn = m.Bsizework4;
  m.BSedDistrib = startLayers;
  m.Bsolidfraction = startPacking;
  m.Bnolayers = startTops;
  for (int b = 1; b < columns; ++b)
    for (int s = 0; s <= sizes; ++s) m.Bsizework4(s, b) = 0.0;
  stepAll(true);
  for (int b = 1; b < columns; ++b) {
    ASSERT_EQ(m.Bnolayers[b], topsInTurn[b]) << "column " << b;
    for (int l = 0; l <= layers; ++l)
      for (int s = 0; s <= sizes; ++s) ASSERT_EQ(m.BSedDistrib(l, s, b), inTurn(l, s, b)) << "column " << b;
    for (int s = 1; s <= sizes; ++s) ASSERT_EQ(m.Bsizework4(s, b), deficitsInTurn(s, b)) << "column " << b;
  }
}

// ---- the rules of a deposit and an erosion ----

struct EdgeCase {
  const char* name;
  StackSetup setup;
  std::function<void(Stack&)> arrange;
  std::function<void(Stack&)> act;
  std::function<void(Stack&)> expect;
};

constexpr double Tol = 1e-14;

// Four layers of equal halves, 0.05 m on top of 0.02, 0.1 and 0.3 m.
void depositStack(Stack& c) {
  c.stack({{0.3, {0.5, 0.5}}, {0.1, {0.5, 0.5}}, {0.02, {0.5, 0.5}}, {0.05, {0.5, 0.5}}});
}
// A deposit of 0.1 m of size 1 on it with 0.04 m of size 2 taken away (0.02 of solids).
void depositWithRemoval(Stack& c) {
  depositStack(c);
  c.slide({0.1, -0.04});
}
void depositSixCentimetres(Stack& c) { ChangeLayers(c.m, B, 0.06); }

// Four layers of equal halves but layer 1, which holds none of size 2,
// and a step eroding 0.1 m with 0.05 m of size 2 (the mixed layers 3 and 2
// hold 0.0375 of it).
void reachStack(Stack& c) {
  c.stack({{0.3, {0.5, 0.5}}, {0.02, {1, 0}}, {0.1, {0.5, 0.5}}, {0.05, {0.5, 0.5}}});
  c.slide({0, -0.1});
}
void erodeTenCentimetres(Stack& c) { ChangeLayers(c.m, B, -0.1); }

const std::vector<EdgeCase>& edgeCases() {
  static const std::vector<EdgeCase> cases = {
      {"deposit on a full column merges the top into a thin layer under it",
       {.sizes = 2, .layers = 3, .unit = 0.02},
       [](Stack& c) {
         c.stack({{0.5, {1, 0}}, {0.02, {0, 1}}, {0.1, {0.5, 0.5}}});
         c.slide({0.1, 0});
       },
       [](Stack& c) { ChangeLayers(c.m, B, 0.1); },
       [](Stack& c) {
         // 0.02 m < 1.5 u = 0.03 m: layers 1 and 2 mixed by thickness.
         EXPECT_EQ(c.top(), 2);
         EXPECT_NEAR(c.t(0), 0.5, Tol);
         EXPECT_NEAR(c.t(1), 0.12, Tol);
         EXPECT_NEAR(c.f(1, 1), 0.05 / 0.12, Tol);
         EXPECT_NEAR(c.f(1, 2), 0.07 / 0.12, Tol);
         EXPECT_NEAR(c.t(2), 0.1, Tol);
         EXPECT_NEAR(c.f(2, 1), 1.0, Tol);
         EXPECT_EQ(c.f(2, 2), 0.0);
       }},
      {"deposit on a full column merges the most similar pair",
       {.sizes = 3, .layers = 4, .unit = 0.02},
       [](Stack& c) {
         // Differences of the pairs: (0,1) 0.8, (1,2) 0.2, (2,3) 2.
         c.stack({{0.3, {1, 0, 0}}, {0.2, {0.6, 0.4, 0}}, {0.2, {0.5, 0.5, 0}}, {0.1, {0, 0, 1}}});
         c.slide({0, 0.05, 0});
       },
       [](Stack& c) { ChangeLayers(c.m, B, 0.05); },
       [](Stack& c) {
         EXPECT_EQ(c.top(), 3);
         EXPECT_NEAR(c.t(1), 0.4, Tol);
         EXPECT_NEAR(c.f(1, 1), 0.55, Tol);
         EXPECT_NEAR(c.f(1, 2), 0.45, Tol);
         EXPECT_NEAR(c.t(2), 0.1, Tol);
         EXPECT_EQ(c.f(2, 3), 1.0);
         EXPECT_NEAR(c.t(3), 0.05, Tol);
         EXPECT_NEAR(c.f(3, 2), 1.0, Tol);
       }},
      {"equally similar pairs: the lowest is merged",
       {.sizes = 2, .layers = 3, .unit = 0.02},
       [](Stack& c) {
         c.stack({{0.2, {1, 0}}, {0.2, {0.5, 0.5}}, {0.2, {0, 1}}});
         c.slide({0.1, 0});
       },
       [](Stack& c) {
         EXPECT_EQ(findSimilarLayers(c.m, B), 1);
         ChangeLayers(c.m, B, 0.1);
       },
       [](Stack& c) {
         EXPECT_EQ(c.top(), 2);
         EXPECT_NEAR(c.t(0), 0.4, Tol);
         EXPECT_NEAR(c.f(0, 1), 0.75, Tol);
         EXPECT_NEAR(c.t(1), 0.2, Tol);
         EXPECT_EQ(c.f(1, 2), 1.0);
         EXPECT_NEAR(c.t(2), 0.1, Tol);
       }},
      {"F 134 = 4: a deposit with a removal of size 2 from the top layer down, into layer 0",
       {.sizes = 2, .layers = 4, .packing = 0.5, .unit = 0.001},
       [](Stack& c) {
         c.stack({{0.3, {0.5, 0.5}}, {0.04, {0.5, 0.5}}, {0.05, {0.5, 0.5}}});
         c.slide({0.2, -0.05});
       },
       [](Stack& c) { ChangeLayers(c.m, B, 0.15); },
       [](Stack& c) {
         EXPECT_EQ(c.top(), 3);
         EXPECT_NEAR(c.t(3), 0.2, Tol);
         EXPECT_NEAR(c.f(3, 1), 1.0, Tol);
         EXPECT_EQ(c.f(3, 2), 0.0);
         EXPECT_EQ(c.m.Bsolidfraction(3, B), 0.5);
         // Of the 0.025 of size 2 asked, layer 2 gives its 0.0125, layer 1
         // its 0.01 and layer 0 the last 0.0025 (solids 0.15 -> 0.1475).
         EXPECT_NEAR(c.t(2), 0.025, Tol);
         EXPECT_NEAR(c.f(2, 1), 1.0, Tol);
         EXPECT_NEAR(c.t(1), 0.02, Tol);
         EXPECT_NEAR(c.f(1, 1), 1.0, Tol);
         EXPECT_EQ(c.f(1, 2), 0.0);
         EXPECT_NEAR(c.t(0), 0.295, Tol);
         EXPECT_NEAR(c.solids(0, 2), 0.0725, Tol);
         EXPECT_NEAR(c.solids(0, 1), 0.075, Tol);
         EXPECT_EQ(c.deficit(2), 0.0);
         EXPECT_EQ(c.deficit(1), 0.0);
         EXPECT_EQ(c.m.Bslide(2, B), 0.0);
       }},
      {"two layers: a deposit with a removal of size 2 from the merged layer 0",
       {.sizes = 2, .layers = 2, .packing = 0.5, .unit = 0.001},
       [](Stack& c) {
         c.stack({{0.3, {0.5, 0.5}}, {0.01, {0.5, 0.5}}});
         c.slide({0.2, -0.05});
       },
       [](Stack& c) { ChangeLayers(c.m, B, 0.15); },
       [](Stack& c) {
         // The full column merges its two layers first (solids 0.155, half
         // of each size), then gives the 0.025 of size 2 from them.
         EXPECT_EQ(c.top(), 1);
         EXPECT_NEAR(c.t(1), 0.2, Tol);
         EXPECT_NEAR(c.solids(0, 1), 0.0775, Tol);
         EXPECT_NEAR(c.solids(0, 2), 0.0525, Tol);
         EXPECT_EQ(c.deficit(2), 0.0);
       }},
      {"a deposit on a top packed unlike F 26 keeps the solids the water left",
       {.sizes = 2, .layers = 3, .packing = 0.5, .unit = 0.001},
       [](Stack& c) {
         c.stack({{0.3, {0.5, 0.5}}, {0.05, {0.5, 0.5}}});
         c.m.Bsolidfraction(1, B) = 0.64;
         c.slide({0.1, -0.01});
       },
       [](Stack& c) { ChangeLayers(c.m, B, 0.09); },
       [](Stack& c) {
         // The changes are bulk bed at the top's packing 0.64: solids
         // 0.064 laid at F 26 (0.128 m), 0.0064 of size 2 taken.
         EXPECT_EQ(c.top(), 2);
         EXPECT_NEAR(c.t(2), 0.128, Tol);
         EXPECT_EQ(c.m.Bsolidfraction(2, B), 0.5);
         EXPECT_NEAR(c.solids(1, 2), 0.016 - 0.0064, Tol);
         EXPECT_NEAR(c.solids(1, 1), 0.016, Tol);
       }},
      {"erosion of exactly the top thickness mixes the top two layers",
       {.sizes = 2, .layers = 3},
       [](Stack& c) {
         c.stack({{0.5, {1, 0}}, {0.2, {0, 1}}, {0.1, {0.5, 0.5}}});
         c.slide({-0.02, -0.08});
       },
       [](Stack& c) { ChangeLayers(c.m, B, -0.1); },
       [](Stack& c) {
         // Held: 0.025 + 0 and 0.025 + 0.1; removed 0.01 and 0.04.
         EXPECT_EQ(c.top(), 1);
         EXPECT_EQ(c.t(2), 0.0);
         EXPECT_NEAR(c.t(1), 0.2, Tol);
         EXPECT_NEAR(c.f(1, 1), 0.15, Tol);
         EXPECT_NEAR(c.f(1, 2), 0.85, Tol);
         EXPECT_EQ(c.t(0), 0.5);
       }},
      {"erosion deeper than the stack leaves layer 0 with what is left",
       {.sizes = 2, .layers = 2},
       [](Stack& c) {
         c.stack({{0.1, {0.5, 0.5}}, {0.05, {1, 0}}});
         c.slide({-0.02, -0.5});
       },
       [](Stack& c) { ChangeLayers(c.m, B, -1.0); },
       [](Stack& c) {
         // Held 0.05 and 0.025, removed 0.01 and 0.25.
         EXPECT_EQ(c.top(), 0);
         EXPECT_EQ(c.t(1), 0.0);
         EXPECT_NEAR(c.t(0), 0.08, Tol);
         EXPECT_NEAR(c.f(0, 1), 1.0, Tol);
         EXPECT_EQ(c.f(0, 2), 0.0);
         EXPECT_EQ(c.deficit(1), 0.0);
         EXPECT_NEAR(c.deficit(2), -0.225, Tol);
       }},
      {"deposit, F 412 = 1: the removal goes from the top on down into layer 1",
       {.sizes = 2, .layers = 5, .deepErosion = 1},
       depositWithRemoval, depositSixCentimetres,
       [](Stack& c) {
         // 0.02 of size 2 asked: layers 3 and 2 give 0.0125 and 0.005.
         EXPECT_EQ(c.top(), 4);
         EXPECT_EQ(c.deficit(2), 0.0);
         EXPECT_NEAR(c.solids(3, 2), 0.0, Tol);
         EXPECT_NEAR(c.solids(2, 2), 0.0, Tol);
         EXPECT_NEAR(c.solids(1, 2), 0.025 - 0.0025, Tol);
         EXPECT_NEAR(c.solids(1, 1), 0.025, Tol);
       }},
      {"deposit, F 412 = 0, thicker than the mixing depth: the removal stops at the top layer",
       {.sizes = 2, .layers = 5, .unit = 0.02, .deepErosion = 0},
       depositWithRemoval, depositSixCentimetres,
       [](Stack& c) {
         EXPECT_EQ(c.top(), 4);
         EXPECT_NEAR(c.deficit(2), -0.0075, Tol);
         EXPECT_NEAR(c.solids(3, 2), 0.0, Tol);
         EXPECT_EQ(c.t(2), 0.02);
         EXPECT_EQ(c.f(2, 2), 0.5);
       }},
      {"deposit, F 412 = 0: the removal goes as deep as the water reached",
       {.sizes = 2, .layers = 5, .unit = 0.08, .deepErosion = 0},
       [](Stack& c) {
         depositStack(c);
         c.slide({0.05, -0.04});
       },
       [](Stack& c) { ChangeLayers(c.m, B, 0.01); },
       [](Stack& c) {
         // The water reached 0.08 - 0.01 = 0.07 m under the bed: layers 3 and
         // 2 (tops at 0 and 0.05 m) give 0.0125 and 0.005 of the 0.02 asked;
         // layer 1 (top at 0.07 m) lies out of reach.
         EXPECT_EQ(c.top(), 4);
         EXPECT_NEAR(c.deficit(2), -0.0025, Tol);
         EXPECT_NEAR(c.solids(2, 2), 0.0, Tol);
         EXPECT_EQ(c.t(1), 0.1);
       }},
      {"erosion, F 412 = 1: a size the mixed layer lacks comes from below",
       {.sizes = 2, .layers = 4, .deepErosion = 1},
       [](Stack& c) {
         c.stack({{0.3, {0.5, 0.5}}, {0.1, {0.5, 0.5}}, {0.1, {0.5, 0.5}}, {0.05, {0.5, 0.5}}});
         c.slide({0, -0.1});
       },
       [](Stack& c) { ChangeLayers(c.m, B, -0.1); },
       [](Stack& c) {
         // Layers 3 and 2 hold 0.0375 of each size; 0.05 of size 2 is asked.
         EXPECT_EQ(c.top(), 2);
         EXPECT_NEAR(c.t(2), 0.075, Tol);
         EXPECT_NEAR(c.f(2, 1), 1.0, Tol);
         EXPECT_EQ(c.f(2, 2), 0.0);
         EXPECT_NEAR(c.solids(1, 2), 0.025 - 0.0125, Tol);
         EXPECT_EQ(c.deficit(2), 0.0);
       }},
      {"erosion, F 412 = 0: the lack of the mixed layer comes from the first layer below",
       {.sizes = 2, .layers = 4, .deepErosion = 0},
       [](Stack& c) {
         c.stack({{0.3, {0.5, 0.5}}, {0.1, {0.5, 0.5}}, {0.1, {0.5, 0.5}}, {0.05, {0.5, 0.5}}});
         c.slide({0, -0.1});
       },
       [](Stack& c) { ChangeLayers(c.m, B, -0.1); },
       [](Stack& c) {
         EXPECT_EQ(c.top(), 2);
         EXPECT_NEAR(c.t(2), 0.075, Tol);
         EXPECT_EQ(c.deficit(2), 0.0);
         EXPECT_NEAR(c.t(1), 0.075, Tol);
         EXPECT_NEAR(c.solids(1, 2), 0.0125, Tol);
         EXPECT_EQ(c.t(0), 0.3);
       }},
      {"erosion, F 412 = 0: no deeper than the water reached",
       {.sizes = 2, .layers = 4, .unit = 0.02, .deepErosion = 0},
       reachStack, erodeTenCentimetres,
       [](Stack& c) {
         // The water reached 0.02 + 0.1 m under the bed; layer 1, the first
         // below the mixed layers (its top at 0.15 m), holds none of size 2
         // and layer 0 lies out of reach.
         EXPECT_EQ(c.top(), 2);
         EXPECT_NEAR(c.deficit(2), -0.0125, Tol);
         EXPECT_EQ(c.t(0), 0.3);
       }},
      {"erosion, F 412 = 0: down to layer 0 where the water reached it",
       {.sizes = 2, .layers = 4, .unit = 0.1, .deepErosion = 0},
       reachStack, erodeTenCentimetres,
       [](Stack& c) {
         // Reach 0.2 m: layer 0's top lies at 0.17 m.
         EXPECT_EQ(c.top(), 2);
         EXPECT_EQ(c.deficit(2), 0.0);
         EXPECT_NEAR(c.solids(0, 2), 0.075 - 0.0125, Tol);
       }},
      {"a roomy column splits a unit thickness off its uppermost thick layer",
       {.sizes = 2, .layers = 5, .unit = 0.02},
       [](Stack& c) { c.stack({{0.3, {1, 0}}, {0.05, {0, 1}}}); },
       [](Stack& c) { ChangeLayers(c.m, B, 0.0); },
       [](Stack& c) {
         // Layer 1 (0.05 m) is not above 3 u = 0.06 m; layer 0 is.
         EXPECT_EQ(c.top(), 2);
         EXPECT_NEAR(c.t(0), 0.28, Tol);
         EXPECT_EQ(c.t(1), 0.02);
         EXPECT_EQ(c.f(1, 1), 1.0);
         EXPECT_EQ(c.t(2), 0.05);
         EXPECT_EQ(c.f(2, 2), 1.0);
       }},
      {"a split keeps the solids of a column of unlike packings",
       {.sizes = 2, .layers = 5, .unit = 0.02},
       [](Stack& c) {
         c.stack({{0.3, {1, 0}}, {0.05, {0, 1}}});
         c.m.Bsolidfraction(0, B) = 0.6;
         c.m.Bsolidfraction(1, B) = 0.4;
         c.m.Bsolidfraction(2, B) = 0.0;  // a row never filled
       },
       [](Stack& c) { addLayer(c.m, B); },
       [](Stack& c) {
         EXPECT_EQ(c.top(), 2);
         EXPECT_EQ(c.m.Bsolidfraction(1, B), 0.6);
         EXPECT_EQ(c.m.Bsolidfraction(2, B), 0.4);
         EXPECT_NEAR(c.columnSolids(1), 0.3 * 0.6, Tol);
         EXPECT_NEAR(c.columnSolids(2), 0.05 * 0.4, Tol);
       }},
      {"no split of layers of 3 u or thinner, nor of a column at NoLayers - 2",
       {.sizes = 2, .layers = 5, .unit = 0.02},
       [](Stack& c) { c.stack({{0.06, {1, 0}}, {0.06, {0, 1}}}); },
       [](Stack& c) {
         addLayer(c.m, B);
         EXPECT_EQ(c.top(), 1);
         c.stack({{0.9, {1, 0}}, {0.5, {0, 1}}, {0.5, {0, 1}}, {0.1, {1, 0}}});
         ChangeLayers(c.m, B, -0.01);
       },
       [](Stack& c) {
         EXPECT_EQ(c.top(), 3);
         EXPECT_EQ(c.t(0), 0.9);
       }},
      {"merging layer 0 merges layer 1 into it",
       {.sizes = 2, .layers = 3},
       [](Stack& c) { c.stack({{0.1, {1, 0}}, {0.3, {0, 1}}, {0.2, {0.5, 0.5}}}); },
       [](Stack& c) { mergeLayer(c.m, B, 0); },
       [](Stack& c) {
         EXPECT_EQ(c.top(), 1);
         EXPECT_NEAR(c.t(0), 0.4, Tol);
         EXPECT_NEAR(c.f(0, 1), 0.25, Tol);
         EXPECT_NEAR(c.f(0, 2), 0.75, Tol);
         EXPECT_EQ(c.t(1), 0.2);
         EXPECT_EQ(c.f(1, 1), 0.5);
         EXPECT_EQ(c.t(2), 0.0);
         EXPECT_EQ(c.f(2, 1), 0.0);
       }},
      {"a layer merged onto an emptied one keeps its solids: the merged layer takes its packing",
       {.sizes = 2, .layers = 3},
       [](Stack& c) {
         c.stack({{0.1, {1, 0}}, {0.0, {0, 0}}, {0.2, {0, 1}}});
         c.m.Bsolidfraction(0, B) = 0.6;  // packings computed per layer differ
         c.m.Bsolidfraction(1, B) = 0.3;
         c.m.Bsolidfraction(2, B) = 0.45;
       },
       [](Stack& c) { mergeLayer(c.m, B, 2); },
       [](Stack& c) {
         EXPECT_EQ(c.top(), 1);
         EXPECT_NEAR(c.t(1), 0.2, Tol);
         EXPECT_EQ(c.m.Bsolidfraction(1, B), 0.45);
         EXPECT_NEAR(c.columnSolids(2), 0.2 * 0.45, Tol);
         EXPECT_NEAR(c.columnSolids(1), 0.1 * 0.6, Tol);
       }},
      {"layers of unlike packings merged keep the solids of every size",
       {.sizes = 2, .layers = 3},
       [](Stack& c) {
         // 0.1 m of size 1 packed at 0.7 under 0.1 m of size 2 packed at 0.5:
         // 0.07 and 0.05 m3 per m2 of solids.
         c.stack({{0.1, {1, 0}}, {0.1, {0, 1}}, {0.2, {0.5, 0.5}}});
         c.m.Bsolidfraction(0, B) = 0.7;
         c.m.Bsolidfraction(1, B) = 0.5;
       },
       [](Stack& c) { mergeLayer(c.m, B, 1); },
       [](Stack& c) {
         EXPECT_EQ(c.top(), 1);
         EXPECT_NEAR(c.t(0), 0.2, Tol);
         EXPECT_NEAR(c.m.Bsolidfraction(0, B), 0.6, Tol);
         EXPECT_NEAR(c.solids(0, 1), 0.07, Tol);
         EXPECT_NEAR(c.solids(0, 2), 0.05, Tol);
         EXPECT_NEAR(c.f(0, 1), 0.07 / 0.12, Tol);
       }},
  };
  return cases;
}

TEST(BedLayerStack, RulesOfDepositErosionMergeAndSplit) {
  for (const EdgeCase& e : edgeCases()) {
    SCOPED_TRACE(e.name);
    Stack c(e.setup);
    e.arrange(c);
    e.act(c);
    e.expect(c);
  }
}

// A layer is reported when its fractions do not sum to 1 within 1 % while
// it is thicker than 1e-5 m, or when its thickness is negative: the top
// layer under ChangeLayers, the layer under it under ErosionLayers.
TEST(BedLayerStack, FractionSumsReportedAndNot) {
  struct Row {
    double topThickness, topSum, underThickness, underSum;
    bool topReported, underReported;
  };
  const Row rows[] = {
      {1e-6, 0.985, 0.2, 1.0, false, false},   // too thin to matter
      {1e-4, 0.985, 0.2, 1.0, true, false},
      {0.1, 1.0, 1e-4, 1.012, false, true},
      {0.1, 1.0, 1e-6, 1.012, false, false},
      {0.1, 1.005, 0.2, 0.995, false, false},  // within 1 %
      {-1e-9, 1.0, 0.2, 1.0, true, false},     // a negative thickness
      {-1e-11, 1.0, 0.2, 1.0, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.topThickness) + " " + std::to_string(r.underThickness));
    Stack c({.sizes = 2, .layers = 3});
    c.stack({{0.5, {0.5, 0.5}}, {r.underThickness, {0.5, r.underSum - 0.5}}, {r.topThickness, {0.5, r.topSum - 0.5}}});
    ChangeLayers(c.m, B, 0.0);
    const std::string log = c.log();
    EXPECT_EQ(log.find("Error in function ChangeLayers") != std::string::npos, r.topReported);
    EXPECT_EQ(log.find("Error in function ErosionLayers") != std::string::npos, r.underReported);
  }
  // The lines of one report, and the stack kept as it was.
  Stack c({.sizes = 2, .layers = 3});
  c.stack({{0.5, {0.5, 0.5}}, {0.2, {0.5, 0.5}}, {1e-4, {0.5, 0.485}}});
  const size_t start = c.log().size();
  ChangeLayers(c.m, B, 0.0);
  EXPECT_EQ(c.log().substr(start),
            "Error in function ChangeLayers: sum of grain sizes active layer = 0.985000 for bedcell 5\n"
            "size=1, fraction=0.5\n"
            "size=2, fraction=0.485\n"
            "Thickness of active layer: 0.0001 meters, movement = 0 meters.\n");
  EXPECT_EQ(c.top(), 2);
  EXPECT_EQ(c.f(2, 2), 0.485);
}

// Moving bulk thickness from one layer into another mixes by solid volume,
// so the solids of every size are kept even between layers packed unlike.
TEST(BedLayerStack, MovedThicknessKeepsTheSolidsOfEverySize) {
  Stack c({.sizes = 2, .layers = 2});
  c.stack({{0.3, {0.2, 0.8}}, {0.1, {1, 0}}});
  c.m.Bsolidfraction(0, B) = 0.6;
  c.m.Bsolidfraction(1, B) = 0.4;
  const double before1 = c.columnSolids(1), before2 = c.columnSolids(2);
  moveLayerThickness(c.m, 0.05, 0, 1, B);
  // Moved: 0.03 of solids, 0.006 of size 1 and 0.024 of size 2.
  EXPECT_NEAR(c.t(0), 0.25, Tol);
  EXPECT_NEAR(c.t(1), 0.15, Tol);
  EXPECT_EQ(c.m.Bsolidfraction(0, B), 0.6);
  EXPECT_EQ(c.f(0, 1), 0.2);
  EXPECT_NEAR(c.m.Bsolidfraction(1, B), 0.07 / 0.15, Tol);
  EXPECT_NEAR(c.f(1, 1), 0.046 / 0.07, 1e-12);
  EXPECT_NEAR(c.f(1, 2), 0.024 / 0.07, 1e-12);
  EXPECT_NEAR(c.columnSolids(1), before1, 1e-15);
  EXPECT_NEAR(c.columnSolids(2), before2, 1e-15);
}

// Removing a size from one layer: the others keep their solid volume, the
// layer thins by the solids removed, and what it lacks is returned.
TEST(BedLayerStack, ErodingOneSizeOfALayer) {
  Stack c({.sizes = 3, .layers = 2});
  c.stack({{0.2, {0.5, 0.3, 0.2}}, {0.1, {1, 0, 0}}});  // solids 0.1: 0.05, 0.03, 0.02
  EXPECT_EQ(erodeLayer(c.m, B, 0, 2, -0.01), 0.0);
  EXPECT_NEAR(c.solids(0, 1), 0.05, Tol);
  EXPECT_NEAR(c.solids(0, 2), 0.02, Tol);
  EXPECT_NEAR(c.solids(0, 3), 0.02, Tol);
  EXPECT_NEAR(c.t(0), 0.18, Tol);
  EXPECT_NEAR(erodeLayer(c.m, B, 0, 3, -0.05), -0.03, Tol);
  EXPECT_EQ(c.f(0, 3), 0.0);
  EXPECT_NEAR(c.t(0), 0.14, Tol);
  EXPECT_NEAR(c.f(0, 1) + c.f(0, 2), 1.0, Tol);
}

// The unit thickness: F 106 when positive, else the coarsest grain.
TEST(BedLayerStack, UnitThickness) {
  Stack c({.sizes = 3, .layers = 2, .unit = 0.04});
  c.m.ctl.SedDiameter[1] = 0.01;
  c.m.ctl.SedDiameter[2] = 0.002;
  c.m.ctl.SedDiameter[3] = 0.0005;
  c.m.ctl.SedDiameter[4] = 0.5;  // not a size of the run
  EXPECT_EQ(unitLayerThickness(c.m), 0.04);
  c.m.ctl.MinLayerThickness = -1.0;
  EXPECT_EQ(unitLayerThickness(c.m), 0.01);
  c.m.ctl.NoSizes = 0;
  EXPECT_EQ(unitLayerThickness(c.m), 0.0);
}

// Fifty sizes do not fit the work tables of a layer change: the run ends
// with exit code 1, its message in the log, and the stack untouched.
TEST(BedLayerStack, FiftySizesAreRefused) {
  Stack c({.sizes = 50, .layers = 2});
  c.stack({{0.3, std::vector<double>(50, 0.02)}, {0.1, std::vector<double>(50, 0.02)}});
  c.m.Bslide(1, B) = 0.1;
  EXPECT_EQ(test::exitCodeOf([&] { ChangeLayers(c.m, B, 0.1); }), 1);
  EXPECT_NE(c.log().find("50 sediment sizes, the bed layers hold at most 49"), std::string::npos);
  EXPECT_EQ(c.top(), 1);
  EXPECT_EQ(c.t(1), 0.1);
}

}  // namespace
}  // namespace nivra
