#pragma once
// The messages of the grid editor's clicks and commands, as the user reads them.
#include <functional>
#include <string>

#include "model/run_flags.h"
#include "model/start_fault.h"

namespace nivra::gui {

// While a computation holds the compute slot (a command or click would
// change what it reads): true, after `tell` (the message dialog) has said
// CommandRefused (model/start_fault.h). The message line alone would not
// do: the worker's progress line replaces it within a second.
inline bool refusedWhileComputing(const RunFlags& flags, const std::function<void(const std::string&)>& tell) {
  if (flags.ComputeSlot.load() == 0) return false;
  tell(CommandRefused);
  return true;
}

}  // namespace nivra::gui

namespace nivra::gui::editor_text {

inline constexpr const char* WrongDirection = "Points given in the wrong direction, try again";
inline constexpr const char* ReadGeodataFirst =
    "A geodata file has to be read before it is possible to add geoedata points";
inline constexpr const char* NotReadGeodata = "Have not read 'geodata' file";
inline constexpr const char* IntervalNotOne = "Warning: Point inteval is not 1";
inline constexpr const char* ThreeSurfacePoints = "At least 3 Surface points are required";
inline constexpr const char* CounterClockwise = "Error: the points must be given in counter-clockwise direction";
inline constexpr const char* TwoFixedPoints = "At least two NoMovePoints has to be given";
inline constexpr const char* SameLine = "The two last NoMovePoints has to be on the same line";
inline constexpr const char* TooManyPoints = "Too many points in section, recompile";

// Full tables: one message per click or command.
inline constexpr const char* NoRoomFixedPoints = " Error: no room for more fixed points ";
inline constexpr const char* NoRoomConnections = " Error: no room for more block connections ";
inline constexpr const char* NoRoomGeodata = " Error: no room for more geodata points ";
inline constexpr const char* NoRoomSurfacePoints = " Error: no room for more surface points ";
inline constexpr const char* NoRoomSurfaceCells = " Error: no room for more cells in this surface source ";
inline constexpr const char* NoRoomAttraction = " Error: no room for more attraction records ";
inline constexpr const char* NoRoomBlocks = " Error: no room for more blocks ";
inline constexpr const char* BlockBeyondGrid = " Error: the block does not fit in the grid (G 1) ";

}  // namespace nivra::gui::editor_text
