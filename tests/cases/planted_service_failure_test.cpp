// A service that returns its failure value without doing its work, planted
// at every service of the table that a letter of the initial run calls, on
// runs of the reach that reach them (the flow and its writers, a restart
// from the files of an earlier run, a sediment run, a water-quality run):
// the run does not end as if it had computed. It stops with its reason, and
// no file of the case folder changes after the failure (the log aside), so
// that the user's files hold what they held when the step failed. The
// services of each run are found by running it once with every service
// watched: a letter or a service added later is walked without a list.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "model/fatal.h"
#include "model/model.h"
#include "runcontrol/runcontrol.h"
#include "support/planted_services.h"
#include "support/reach_case.h"
#include "support/test_case_dir.h"
#include "wiring/wiring.h"

namespace nivra {
namespace {

// A run of the reach: the letters of an earlier run that leaves its files
// in the folder (none: a fresh folder), the letters walked and the data
// sets they need.
struct LetterRun {
  const char* earlier;
  const char* letters;
  const char* extra;
};

constexpr const char* Sediment = "F 37 1\nF 33 30 1\nN 0 1 1.0\nS 1 0.0002 0.02\n";
constexpr const char* Components = "F 50 1\nQ 0 0 tracer\n";

const LetterRun Runs[] = {
    {"", "YHUWMJFE", ""},
    {"YHUWMF", "URMO", ""},
    {"", "YHUS", Sediment},
    {"", "YHUWCE", Components},
};

// How the run ended, as nivra2-batch would see it.
struct Ended {
  InitialRunEnd end = InitialRunEnd::Finished;
  int code = 0;  // a fatal end's code, 0 none
  bool flowFailed = false;
  bool broke = false;  // a computation broke off (RunFlags::ErrorBreak)
  std::string reason;  // the reason noted for a stop or a fatal end
  // The folder's files when the planted service first failed (none: it
  // was not called).
  std::optional<std::map<std::string, std::string>> atFailure;
};

// A folder ready for the run: the reach's koosurf, and the files of the
// earlier run when it has one.
std::unique_ptr<test::ReachRun> folderFor(const LetterRun& run) {
  auto r = std::make_unique<test::ReachRun>();
  r->dir.write("koosurf", test::reachKoosurf());
  if (*run.earlier) {
    test::runCase(*r, test::reachControl(run.earlier, 0, run.extra));
    EXPECT_EQ(r->code, 0) << r->log;
  }
  return r;
}

// Runs the letters with the real services, `plant` changing the table first.
Ended perform(test::ReachRun& r, const LetterRun& run, const std::function<void(Model&, Ended&)>& plant) {
  r.dir.write("control", test::reachControl(run.letters, 0, run.extra));
  r.m = std::make_unique<Model>(r.dir.path());
  Model& m = *r.m;
  m.flags.NoWindow = 1;
  wireServices(m);
  Ended e;
  plant(m, e);
  try {
    e.end = initialRun(m);
  } catch (const FatalExit& fatal) {
    e.code = fatal.code;
  }
  e.flowFailed = m.flags.FlowFailed.load() != 0;
  e.broke = m.flags.ErrorBreak.load() != 0;
  e.reason = m.log.lastFatal().message;
  return e;
}

// The names of the files that changed, appeared or went between two looks
// at the folder. The hidden temporary of a file a writing has finished but
// not put in place (".nivra2.NAME.PID-N.tmp") is no file of the folder: it
// goes when the writing does not put it in place.
std::string changedFiles(const std::map<std::string, std::string>& before,
                         const std::map<std::string, std::string>& after) {
  std::string names;
  for (const auto& [name, text] : after)
    if (!before.count(name) || before.at(name) != text) names += name + " ";
  for (const auto& [name, text] : before)
    if (!after.count(name) && !name.starts_with(".nivra2.")) names += name + " (gone) ";
  return names;
}

std::set<std::string> servicesCalledBy(const LetterRun& run) {
  auto r = folderFor(run);
  test::CalledServices called;
  const Ended e = perform(*r, run, [&](Model& m, Ended&) { test::watchServices(m.services, called); });
  EXPECT_EQ(e.end, InitialRunEnd::Finished) << run.letters << ": " << e.reason;
  EXPECT_EQ(e.code, 0) << run.letters << ": " << e.reason;
  called.settle();
  return called.services;
}

TEST(PlantedServiceFailure, EveryServiceALetterCallsStopsTheRunAndKeepsTheFilesItLeft) {
  std::set<std::string> walked;
  for (const LetterRun& run : Runs)
    for (const std::string& service : servicesCalledBy(run)) {
      walked.insert(service);
      SCOPED_TRACE(std::string(run.letters) + " with " + service + " returning its failure value");
      auto r = folderFor(run);
      const std::filesystem::path dir = r->dir.path();
      const Ended e = perform(*r, run, [&](Model& m, Ended& ended) {
        test::plantAt(m.services, service, [&ended, dir](Model&) -> std::optional<int> {
          if (!ended.atFailure) ended.atFailure = test::folderFiles(dir);
          return -1;
        });
      });
      ASSERT_TRUE(e.atFailure.has_value()) << "not called";
      // Not a normal end: stopped, a fatal end, or a failed water flow,
      // which performs the letters after it and ends with 1.
      EXPECT_TRUE(e.end == InitialRunEnd::Stopped || e.code != 0 || e.flowFailed) << "ended as if it had computed";
      if (e.end == InitialRunEnd::Stopped || e.code != 0) {
        EXPECT_FALSE(e.reason.empty()) << "stopped without a reason";
      }
      // A computation that broke off, or whose flow failed, writes its state
      // at the break to help find the cause; every other run leaves the
      // files as they were when the service failed.
      if (!e.flowFailed && !e.broke) {
        EXPECT_EQ(changedFiles(*e.atFailure, test::folderFiles(dir)), "") << "changed after the failure";
      }
    }
  // the walk reached the writers, the readers and the computations
  for (const char* service : {"writeResultFiles", "readres", "morphology_tsc", "solveComponents"})
    EXPECT_TRUE(walked.count(service)) << service;
}

}  // namespace
}  // namespace nivra
