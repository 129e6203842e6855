#pragma once
// A service whose subsystem is not part of this build says so plainly in
// "boogie" and returns a failure result; it never pretends success.
namespace nivra {

struct Model;

inline constexpr int NotAvailable = -1;
// Appends "<name>: not available in this build" to "boogie"; returns NotAvailable.
int notAvailable(Model& m, const char* name);

}  // namespace nivra
