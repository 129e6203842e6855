// The copy of a case the window keeps around a command: put back whole,
// the views as the command asks, and whole or not made at all.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

#include "model/kept_state.h"
#include "model/model.h"
#include "model/run_flags.h"
#include "model/services.h"

namespace nivra {
namespace {

// A case in memory: a few arrays holding values, the view the user chose.
std::unique_ptr<Model> smallCase() {
  auto m = std::make_unique<Model>();
  EXPECT_TRUE(m->Cxvel.allocate(100));
  EXPECT_TRUE(m->Xgrid.allocate(4, 5));
  for (int c = 1; c < 100; ++c) m->Cxvel[c] = 0.01 * c;
  m->Xgrid(2, 3) = 7.5;
  m->grid.NoCells = 99;
  m->view.ViewMode = 1;  // the map
  m->view.PlotVariable = 'U';
  return m;
}

// The arrays and the case go back either way; the display settings only
// when the put-back says so (after a File command), and stay as the user
// turned them meanwhile after a computation.
TEST(KeptState, PutBackRestoresTheCaseAndTheViewsAsAsked) {
  struct Row {
    KeptState::View view;
    int viewMode;  // expected after the put-back
    char letter;
  };
  for (const Row& row : {Row{KeptState::View::Back, 1, 'U'}, Row{KeptState::View::AsItIs, 4, 'P'}}) {
    SCOPED_TRACE(row.viewMode);
    std::unique_ptr<Model> m = smallCase();
    KeptState kept(*m);
    const double* block = m->Cxvel.data();
    m->Cxvel[50] = -3.0;
    m->Xgrid(2, 3) = 0.0;
    m->grid.NoCells = 1;
    m->view.ViewMode = 4;  // the grid editor, meanwhile
    m->view.PlotVariable = 'P';
    kept.putBack(*m, row.view);
    EXPECT_DOUBLE_EQ(m->Cxvel[50], 0.5);
    EXPECT_EQ(m->Cxvel.data(), block);  // in its own block: what points into it stays good
    EXPECT_DOUBLE_EQ(m->Xgrid(2, 3), 7.5);
    EXPECT_EQ(m->grid.NoCells, 99);
    EXPECT_EQ(static_cast<int>(m->view.ViewMode), row.viewMode);
    EXPECT_EQ(static_cast<char>(m->view.PlotVariable), row.letter);
  }
}

// Caps the address space of this process `room` bytes above what it holds
// now; false when the cap cannot be set.
bool capAddressSpace(rlim_t room) {
  rlimit cap{};
  getrlimit(RLIMIT_AS, &cap);
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  if (pages <= 0) return false;
  cap.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + room;
  return setrlimit(RLIMIT_AS, &cap) == 0;
}

// Runs `child` in a forked process and gives its exit code; a child ended
// by a signal (a stack that could not grow: SIGSEGV) fails the test.
int inAChild(int (*child)()) {
  const pid_t pid = fork();
  if (pid < 0) ADD_FAILURE() << "fork";
  if (pid == 0) _exit(child());
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_FALSE(WIFSIGNALED(status)) << "signal " << WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A copy that cannot be had is refused whole (std::bad_alloc) and leaves
// the model as it was; it never stands as an empty array that a put-back
// would write over the model's. Run in a child whose address space is
// capped just above what it uses, so that the model's 400 Mbyte array
// cannot be copied.
TEST(KeptState, ACopyThatCannotBeMadeIsRefusedAndTheModelKeepsItsArrays) {
#if NIVRA_SANITIZER_BUILD  // (clang defines no __SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve address space of their own";
#endif
  EXPECT_EQ(inAChild([]() -> int {
              constexpr long long Values = 50'000'000;  // 400 Mbyte of zero pages: no memory, only address space
              auto m = std::make_unique<Model>();
              if (!m->Cdxdi.allocate(Values)) return 10;
              m->Cdxdi[Values - 1] = 1.5;
              if (!capAddressSpace(100u << 20)) return 11;
              try {
                KeptState kept(*m);
                return 12;  // made although it cannot fit
              } catch (const std::bad_alloc&) {
              }
              return m->Cdxdi.size() == static_cast<size_t>(Values) && m->Cdxdi[Values - 1] == 1.5 ? 0 : 13;
            }),
            0);
}

// The copy takes no large temporary on the stack (the control values are
// 1.3 Mbyte): made on a thread of a 256 kbyte stack, it fits. A window
// whose address space is nearly used up cannot grow its stack into such a
// temporary, and the program would end on a segmentation fault instead of
// refusing the command.
TEST(KeptState, TheCopyFitsOnASmallStack) {
#if NIVRA_SANITIZER_BUILD  // (clang defines no __SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' frames are larger";
#endif
  ASSERT_GT(sizeof(ControlVars), 1000000u);  // far more than the stack below
  EXPECT_EQ(inAChild([]() -> int {
              static auto m = std::make_unique<Model>();
              pthread_attr_t attr;
              pthread_attr_init(&attr);
              if (pthread_attr_setstacksize(&attr, 256u << 10) != 0) return 11;
              pthread_t copier;
              auto copy = [](void*) -> void* {
                try {
                  auto kept = std::make_unique<KeptState>(*m);
                } catch (const std::bad_alloc&) {
                  return reinterpret_cast<void*>(12);
                }
                return nullptr;
              };
              if (pthread_create(&copier, &attr, copy, nullptr) != 0) return 13;
              void* result = nullptr;
              pthread_join(copier, &result);
              return static_cast<int>(reinterpret_cast<intptr_t>(result));
            }),
            0);
}

// The visitors of the flags and of the services reach every member, so
// the put-back of the flags and the default table miss none added later.
TEST(KeptState, TheVisitorsReachEveryFlagAndService) {
  EXPECT_EQ(detail::flagsCovered(), sizeof(RunFlags));
  EXPECT_EQ(detail::servicesCovered(), sizeof(Services));
}

}  // namespace
}  // namespace nivra
