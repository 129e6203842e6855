#pragma once
// What keeps a computation from starting: its input (the control data, the
// grid) lacks something the run needs. The worker ends the run with the
// code and message, as nivra2-batch's letters do; the window refuses its
// Compute command with the message before a worker starts, so the window
// and the user's edits stay. One check per condition serves both.
namespace nivra {

struct StartFault {
  int code = 0;              // 0 when the computation can start
  const char* message = "";  // as the log gets it
};

// What a command that would start a computation, or change what a running
// one reads, says while another computation holds the compute slot
// (RunFlags::ComputeSlot).
inline constexpr const char* CommandRefused = " A computation is running, command refused ";

}  // namespace nivra
