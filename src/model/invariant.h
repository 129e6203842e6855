#pragma once
// Debug checks of the program's own invariants: what only a fault of this
// program can break (a link the grid builders made that leads nowhere, a
// mesh view that was not refreshed after a generation), never what a
// user's files or controls can bring; those are checked always and named
// in a message (`require`, model/region_failure.h, which ends the run with
// exit code 1 and its message in "boogie"). The program uses no other
// assertion: no <cassert> in src/.
//
// NV_ASSERT(cond, "what") is active in Debug builds and in the sanitizer
// builds (NIVRA_SANITIZE, NIVRA_TSAN), which define NIVRA_ASSERTS: a broken
// invariant writes the place, `what` and the condition to stderr and
// aborts. In Release (built with NDEBUG) it compiles to nothing and `cond`
// is not evaluated, so the code around it must stay safe without it: keep
// the defensive skip behind it.

namespace nivra {

#if defined(NIVRA_ASSERTS)
inline constexpr bool AssertionsActive = true;
#else
inline constexpr bool AssertionsActive = false;
#endif

namespace detail {
[[noreturn]] void invariantBroken(const char* condition, const char* what, const char* file, int line);
}  // namespace detail

}  // namespace nivra

#if defined(NIVRA_ASSERTS)
#define NV_ASSERT(cond, what) \
  ((cond) ? static_cast<void>(0) : ::nivra::detail::invariantBroken(#cond, what, __FILE__, __LINE__))
#else
// Not evaluated (sizeof), but still compiled, so it cannot rot.
#define NV_ASSERT(cond, what) static_cast<void>(sizeof(!(cond)))
#endif
