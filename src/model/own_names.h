#pragma once
// The names of the files the program writes whole (ReplacingFile,
// model/replacing_file.h), and the type every such name must have.
//
// A file written whole is written under a temporary name first; a run
// killed meanwhile leaves that temporary behind, and the next start removes
// it (removeStaleTemporaries). Two guards keep that cleaner off the user's
// files:
// - the temporary's form, ".nivra2.NAME.PID-N.tmp" with the id of a
//   process that has ended: hidden, and a form nobody gives a file of their
//   own. It alone tells a temporary that a killed run left.
// - this list, which is what the list is still for: the cleaner removes
//   such a temporary only when NAME is a file this program writes whole, so
//   a file that merely takes the form for another name (made by hand, or
//   left by another build that writes other files) stays where it is.
// The list is also the one inventory of the files a run may replace in the
// case folder; the output families are checked against it when they are
// built (results/restart/output_names.cpp).
//
// Because the cleaner trusts the list, every name that reaches a
// ReplacingFile is an OwnName, and only the list makes one: a name written
// in the source is checked when the program is built (a name off the list
// does not compile: "nameOffTheCleanersList" in the compiler's error), a
// name made at run time is checked when it is made (OwnName::made).
#include <optional>
#include <string>
#include <string_view>

namespace nivra {

// The names of the files the program writes through a ReplacingFile; '#'
// stands for a run of one or more digits (a counter, a partition, a level,
// a block or a grid line).
inline constexpr std::string_view OwnOutputNames[] = {
    // result and bed-result files, plain, numbered and per partition
    "result", "resultb", "result.csh", "result.#", "result.mpi#", "result.mpi#.#", "bedres.t", "bedres.#",
    "bedres.mpi#.t", "bedres.mpi#.#",
    // state files of sediments and water quality
    "fracres.new", "fracres_#.new", "fracres.mpi#.new", "fracres.mpi#.#.new", "compres", "compres.#",
    "con2res.new", "con2res.#", "con2res.mpi#.new", "con2res.mpi#.#",
    // grids, the surface grids saved at a grid overflow and the cell volumes
    "unstruc", "unstruc.#", "unstruc.dbg", "unstruc.dry", "unstruc.mpi#", "alldata.#", "koosurf.mpi#",
    "koordina.t", "koordina.mpi#.t", "koordina.mpi#.m", "koordina.si1", "koordina.si2", "koomin.bed",
    "koomin.mpi#.bed", "koosurf.1", "koosurf.2", "koosurf.cor", "koosurf.fin", "koomin.fin", "cellvol",
    // point and diagnostic files
    "boogie.spe", "boogie.spe#", "habitat", "beddata.sim", "vadrum", "VorkePkt.dat", "vorke_#.dat", "interres",
    "interres.#", "interres14", "interres14.#", "bedrough.new", "bedrough.t", "geodata.new", "control.new", "timeo",
    "bedtest",
    // exports: Tecplot, ParaView, STL, OpenFOAM
    "tecplfe.dat", "tecplfe.mpi#.dat", "tec3_#.dat", "tecplot2.dat", "tecplot2.mpi#.dat", "tec2_#.dat",
    "tec2.mpi#.#.dat", "tec2_n#_#.dat", "ParaView3U.vtk", "ParaView3U.mpi#.dat", "paru3_#.vtk", "paru.mpi#.#.vtk",
    "ParaView2.vtk", "ParaView2.mpi#.vtk", "pav2_#.vtk", "pav2.mpi#.#.vtk", "ParaView2_n#.vtk",
    "ParaView2_n#.mpi#.vtk", "pav2_n#_#.vtk", "ParaView2c.vtk", "pav2c_#.vtk", "ParaView2cc.vtk", "pav2cc_#.vtk",
    "ParaCross_#_#.vtk", "ParaCross_#_#.mpi#.vtk", "parc#_#_#.vtk", "parc.mpi#.#.vtk", "ParaBed2D.vtk",
    "pab2_#.vtk", "nivrabed.stl", "nivrasrf.stl", "nivravol.stl", "nivrawal.stl", "weir.stl", "blockMeshDict",
    "alpha.water", "U", "k", "epsilon", "nut", "p_rgh", "levels",
};

// Whether `name` matches `pattern` of the list, where '#' takes one or
// more digits.
constexpr bool matchesOwnPattern(std::string_view name, std::string_view pattern) {
  size_t n = 0;
  for (char p : pattern) {
    if (p != '#') {
      if (n >= name.size() || name[n] != p) return false;
      ++n;
      continue;
    }
    const size_t start = n;
    while (n < name.size() && name[n] >= '0' && name[n] <= '9') ++n;
    if (n == start) return false;
  }
  return n == name.size();
}

// Whether `name` (a file name in the case folder) is on the list.
constexpr bool isOwnOutputName(std::string_view name) {
  for (std::string_view pattern : OwnOutputNames)
    if (matchesOwnPattern(name, pattern)) return true;
  return false;
}

namespace detail {
// Never defined and never called at run time: reaching it while a name is
// checked at compile time is the build's error for a name off the list.
void nameOffTheCleanersList();
}  // namespace detail

// The name of a file the program writes whole: on the list, or refused.
class OwnName {
 public:
  // A name written in the source, checked when the program is built.
  consteval OwnName(const char* name) : literal_(name) {
    if (!isOwnOutputName(name)) detail::nameOffTheCleanersList();
  }
  // A name made at run time (a numbered, partition or chosen name), checked
  // here: one off the list (a fault of the program) is refused, and a
  // ReplacingFile of it creates nothing, so its writer ends as for a file
  // that cannot be created and no temporary is left that the cleaner
  // would not know.
  static OwnName made(std::string name) { return OwnName(std::move(name)); }
  // A literal is checked when the program is built: OwnName("name").
  static OwnName made(const char*) = delete;

  bool refused() const { return made_ && !isOwnOutputName(*made_); }
  std::string str() const { return made_ ? *made_ : std::string(literal_); }

 private:
  explicit OwnName(std::string name) : made_(std::move(name)) {}
  const char* literal_ = nullptr;
  std::optional<std::string> made_;
};

}  // namespace nivra
