#pragma once
// The numbers of the window's commands, as the menus and keys send them
// (the File menu's writers: gui/commands/file_commands.h).
#include "gui/commands/file_commands.h"

namespace nivra::gui::cmd {

// ---- standard commands ----
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int FileNew = 57600;
inline constexpr int FileOpen = 57601;
inline constexpr int FileSave = 57603;
inline constexpr int FileSaveAs = 57604;
inline constexpr int FilePrintSetup = 57606;
inline constexpr int FilePrint = 57607;
inline constexpr int FilePrintDirect = 57608;
inline constexpr int FilePrintPreview = 57609;
inline constexpr int CopyToClipboard = 32942;
inline constexpr int AppAbout = 57664;
inline constexpr int AppExit = 57665;
inline constexpr int HelpFinder = 57667;
inline constexpr int ContextHelp = 57669;
inline constexpr int Help = 57670;
inline constexpr int DefaultHelp = 57671;

// ---- exit ----
inline constexpr int FileExit = 33118;
inline constexpr int ExitConfirm = 33095;
inline constexpr int ExitNow = 33098;                 // Ctrl+Shift+X
inline constexpr int ExitIfResultsNotWriting = 1053;  // button of the exit dialog
inline constexpr int NoCommand1 = 32831;
inline constexpr int NoCommand2 = 32988;
inline constexpr int NoCommand3 = 32989;

// ---- computations ----
inline constexpr int ComputeWaterflow = 32785;
inline constexpr int ComputeSediments = 32786;
inline constexpr int ComputeWaterquality = 32787;
inline constexpr int PauseBeforeGridGeneration = 42966;
inline constexpr int PauseAfterGridGeneration = 32969;
inline constexpr int PauseBeforeSimpleCorrections = 32970;
inline constexpr int PauseAfterSimpleCorrections = 32971;
inline constexpr int PauseBeforeVariableInterpolation = 32974;
inline constexpr int PauseAfterVariableInterpolation = 32975;
inline constexpr int PauseOneInnerLoop = 33022;  // F3
inline constexpr int PauseOneOuterLoop = 33024;  // F4
inline constexpr int Go = 32973;
// Ends a computation waiting at a pause point or halted on a fault, the
// case put back as it was before it (kept_computation.h).
inline constexpr int Stop = 33300;

// ---- dialogs ----
inline constexpr int WaterflowParameters = 32928;

}  // namespace nivra::gui::cmd
