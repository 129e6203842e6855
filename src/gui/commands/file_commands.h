#pragma once
// The writers of the File menu, one table and one way for all of them:
// - while a computation holds the compute slot the worker is changing what
//   they write, so the command is refused in the message dialog; a file
//   the iteration check of a computing worker writes itself (result, the
//   Tecplot and ParaView files) is asked of it instead;
// - otherwise the file is written at once on the window thread; a file it
//   cannot write (WriteFailed) is told in the message dialog, the file of
//   that name keeps what it held, the model, the user's unsaved edits with
//   it, is unchanged and the window goes on. Any other fatal end of a
//   writer (its log, its memory) still ends the program with its code.
#include "gui/commands/document_commands.h"
#include "gui/platform/command_router.h"

namespace nivra {
struct Model;
}

namespace nivra::gui {

namespace cmd {
// ---- the File menu's writers, as the menu and keys send them ----
inline constexpr int WriteUnstruc = 32775;
inline constexpr int WriteAlldata = 33116;
inline constexpr int WriteResult = 32826;
inline constexpr int WriteCompresCon2res = 32828;
inline constexpr int WriteControlNew = 32824;
inline constexpr int WriteGeodata = 32832;
inline constexpr int WriteTecplot2d = 32958;
inline constexpr int WriteTecplot3d = 32961;
inline constexpr int WriteParaView2d = 33104;
inline constexpr int WriteParaView3d = 32987;
inline constexpr int WriteVorkePkt = 33006;
inline constexpr int WriteStl = 33031;
inline constexpr int WriteBedroughT = 33064;
inline constexpr int WriteFracres = 33086;
inline constexpr int WriteOpenFoam = 33087;
inline constexpr int WriteKoosurf = 33106;
}  // namespace cmd

// The handlers keep `m` and `host`: both must live as long as `router`.
void addFileWriterCommands(CommandRouter& router, Model& m, const DocumentHost& host);

}  // namespace nivra::gui
