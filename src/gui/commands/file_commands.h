#pragma once
// The readers and writers of the File menu, two tables with one way for
// all of them:
// - while a computation holds the compute slot the worker is changing what
//   they read into or write, so the command is refused in the message
//   dialog; a file the iteration check of a computing worker writes itself
//   (result, the Tecplot and ParaView files) is asked of it instead, and a
//   paused worker writes it once it goes on, which the dialog says. A
//   worker halted on a fault changes nothing until Go or Stop: the writers
//   write at once then, so that the user can save;
// - otherwise the file is read or written at once on the window thread,
//   through keptOrTold (gui/commands/kept_command.h): any end of the
//   routine (a file it cannot write or refuses to read, a fatal end of any
//   other site, a halt, an error break) is told in the message dialog with
//   its reason and the window goes on with the case it held. A reader may
//   change the whole case, which is kept before it; a writer changes none
//   of it (a file it cannot write keeps what it held), so nothing is
//   copied for it. A file that is not there is told too;
// - a writer of the grid or of a field on its cells refuses a grid of no
//   cells (model/cells_to_write.h) before it opens its file.
#include <vector>

#include "gui/commands/document_commands.h"
#include "gui/platform/command_router.h"

namespace nivra {
struct Model;
}

namespace nivra::gui {

namespace cmd {
// ---- the File menu's readers, as the menu and keys send them ----
inline constexpr int ReadUnstruc = 32774;
inline constexpr int ReadResult = 32825;
inline constexpr int ReadCompresCon2res = 32827;
inline constexpr int ReadAlldata = 33117;
// ---- the File menu's writers ----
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

// Whether a writer's file holds the grid or a field on its cells.
enum class Cells { Needed, NotNeeded };
// A row of the writers' table as a walk over them sees it.
struct FileWriterRow {
  int cmdId;
  Cells cells;
};
// Every writer of the File menu, in the table's order.
std::vector<FileWriterRow> fileWriterRows();

// The handlers keep `m` and `host`: both must live as long as `router`.
void addFileMenuCommands(CommandRouter& router, Model& m, const DocumentHost& host);

}  // namespace nivra::gui
