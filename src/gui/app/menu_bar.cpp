// The menus as the window starts. Texts and numbers are the window's own,
// key labels after a tab, spelling included.
#include "gui/app/menu_bar.h"

#include <cstring>
#include <string>

#include "gui/app/command_ids.h"
#include "model/model.h"

namespace nivra::gui {

namespace {

using Items = std::vector<MenuItem>;

// The numbers must run without a gap: numbered(32857, 1, 10) gives "1" the number 32857 and "10"
// the number 32866. With from above to the list is empty.
Items numbered(int first, int from, int to) {
  Items items;
  for (int n = from; n <= to; ++n) items.push_back(command(std::to_string(n), first + n - from));
  return items;
}

// keptMenuCommands gathers the commands of this menu except Exit, so a command added here joins
// that list too.
Menu fileMenu() {
  return {"&File",
          true,
          {command("Read unstruc file", 32774),
           command("Write unstruc file", 32775),
           command("Read alldata file", 33117),
           command("Write alldata file", 33116),
           separator(),
           command("Read result file", 32825),
           command("Write result file", 32826),
           command("Read compres/con2res", 32827),
           command("Write compres/con2res.new", 32828),
           separator(),
           command("Write control.new", 32824),
           command("Write geodata file", 32832),
           separator(),
           command("Write 2D Tecplot file", 32958),
           command("Write 3D Tecplot file", 32961),
           command("Write 2D ParaView vtk", 33104),
           command("Write 3D ParaView vtk", 32987),
           // The label keeps the window's own spelling; the file it writes is "VorkePkt.dat".
           command("Write VorkePtk file", 33006),
           command("Write geometry STL files", 33031),
           command("Write bedrough.t file", 33064),
           command("Write fracres.new file", 33086),
           command("Write OpenFOAM files", 33087),
           command("Write koosurf.1/2 files", 33106),
           separator(),
           command("Exit", 33118)}};
}

// This menu stays on the bar in every view mode, as layoutForViewMode doesn't touch it. The text
// of 32934 is only a start value: rewriteMenuBar replaces it according to the line style.
Menu viewMenu() {
  return {"&View",
          true,
          {command("&Update \tF10", 32852),
           separator(),
           command("&Text \tCTRL+T", 32851),
           separator(),
           command("&Map\tCTRL+M", 32771),
           command("Profile &I \tCTRL+I", 32772),
           command("Profile &J \tCTRL+J", 32833),
           command("ContourProfile I", 32937),
           command("ContourProfile J", 32938),
           command("VerifyProfile", 32939),
           separator(),
           command("GridEditor \tCTRL+G", 32773),
           command("DischargeEditor", 32834),
           command("RoughnessEditor \tCTRL+R", 32948),
           separator(),
           command("Waterflow parameters", 32928),
           command("Sediment parameters", 32929),
           command("Grid parameters", 32930),
           separator(),
           command("Geodata points \tCTRL+P", 32856),
           command("Black lines", 32934),
           command("Nested blocks \tALT+N", 32984),
           command("Legend \tALT+L", 32985),
           command("NIVRA 1 inflow/outflow \tALT+I", 32994),
           submenu("Geodata Point Interval",
                   {command("1", 32997), command("10", 32998), command("100", 32999), command("1000", 33000),
                    command("10000", 33001), command("100000", 33002), command("1000000", 33003)}),
           command("Squares/Contour", 33071),
           command("Residuals", 33100)}};
}

// The title here lasts until the first layout for a plot view, which writes "Compute" without the
// underlined letter. In the editors the menu is hidden. The F3 and F4 in the labels are only text;
// the keys themselves are bound to 33022 and 33024 in windowKeys.
Menu computeMenu() {
  return {"C&ompute",
          true,
          {command("Waterflow", 32785), command("Sediments", 32786), command("Waterquality", 32787), separator(),
           submenu("Pause",
                   {command("Before grid generation", 42966), command("After grid generation", 32969),
                    command("Before SIMPLE corrections", 32970), command("After SIMPLE corrections", 32971),
                    command("Before variable interpolation", 32974), command("After variable interpolation", 32975),
                    command("One inner loop    \tF3", 33022), command("One outer loop \tF4", 33024)}),
           command("Go", 32973), command("Stop", 33300)}};
}

// Home with Shift belongs to this menu, while Home alone is bound to 32802, an item of the Scale
// menu. Label and key table must be changed together, or the menu names a key that does something
// else.
Menu moveMenu() {
  return {"&Move",
          true,
          {command("&Up \tarrow up", 32781), command("&Down \tarrow down", 32782), command("&Left \t<-", 32783),
           command("&Right \t->", 32784), command("Home \tSHIFT+Home", 32932)}};
}

Menu scaleMenu() {
  return {"&Scale",
          true,
          {command("&Enlarge \tPgUp", 32777), command("&Shrink \tPgDn", 32778), command("Thin\tCTRL <-", 32779),
           command("Thick \tCTRL ->", 32780), command("&Higher\tCTRL+arrow up", 32940),
           command("&Lower\tCTRL+arrow down", 32941), command("&Back \tHome", 32802), separator(),
           command("VariableEnlarge \tF8", 32854), command("VariableShrink \tF7", 32855), separator(),
           command("Contour line values", 32951), command("Logarithmic contour", 32986)}};
}

// The double title holds only until layoutForViewMode runs: view mode 1 shows "Level", modes 2 and
// 3 show "Profile", and the editors hide the menu.
Menu levelMenu() {
  return {"&Level/Profile", true, {command("Increase by 1 \tF12", 32922), command("Decrease by 1 \tF11", 32923)}};
}

// The numbers come in separate runs: sizes 1 to 10 take 32874 to 32883 and 11 to 19 take 33077 to
// 33085. The second run can't be extended to 20, as 33086 and 33087 are already writers in the
// File menu, so 20 and up are listed with their own numbers.
Items sedimentSizes() {
  Items sizes{command("Sum", 32927), separator()};
  for (MenuItem& it : numbered(32874, 1, 10)) sizes.push_back(it);
  for (MenuItem& it : numbered(33077, 11, 19)) sizes.push_back(it);
  // The elements of a braced list are const, so this loop takes copies where the two above bind
  // references.
  for (MenuItem it : {command("20", 33088), command("30", 33089), command("40", 33090), command("50", 33091),
                      command("increase 1", 33092), command("decrease 1", 33093)})
    sizes.push_back(it);
  return sizes;
}

// The sieve sizes are written out because their numbers are not one run: D90 to D15 take 32867 to
// 32873, but D10 has 33062. The plot views later show this menu under the title "Sediment
// variable".
Menu sedimentMenu() {
  return {"Sediment variables",
          true,
          {command("Sediment concentration", 32817),
           command("Bed changes", 32818),
           command("Bedform height", 32819),
           command("Bed sediment fraction", 32822),
           submenu("Bed sediment sieve",
                   {command("D90", 32867), command("D85", 32868), command("D75", 32869), command("D65", 32870),
                    command("D50", 32871), command("D25", 32872), command("D15", 32873), command("D10", 33062)}),
           submenu("Sediment size", sedimentSizes()),
           command("Pot. sediment conc.", 33030),
           separator(),
           command("Secondary current angle", 33029),
           command("Bed slope", 33028),
           separator(),
           submenu("Bed layer number",
                   {command("Top", 33045), command("Top-1", 33046), command("Top-2", 33047), command("Top-3", 33048),
                    command("Lowest", 33063), command("One down", 33049), command("One up", 33050)}),
           command("Sediment thickness", 32820),
           command("Bed thickness", 32936),
           command("Bed layer thickness", 32950),
           command("Bed solid fraction", 33043),
           command("Cohesion", 33115),
           separator(),
           command("Debug information", 33015),
           separator(),
           submenu("Stresses", {command("Sxx", 33036), command("Txy", 33037), command("Txz", 33038),
                                command("Syy", 33039), command("Szz", 33040), command("Tyx", 33041)}),
           submenu("AngleOfRepose", {command("ShieldsUp", 33073), command("ShieldsDown", 33074),
                                     command("Limiter", 33076), command("Sandslide", 33075)}),
           command("Slide movement", 33101),
           command("Groundwater level", 33103)}};
}

// The ten water-quality items start with plain numbers as texts. nameComponents finds them again
// by number, from 32857 on, and writes the component names over them, so the first number and the
// count must agree in both places.
Menu variableMenu() {
  return {
      "&Variable",
      true,
      {command("Velocity vectors \tALT+V", 32803),
       command("Surface+Bed Vectors", 32935),
       separator(),
       command("Horizontal velocity", 32804),
       command("Vertical velocity", 32805),
       command("Pressure", 32806),
       command("Horizontal diffusion", 32807),
       command("Vertical diffusion", 32979),
       command("Kinetic energy", 32808),
       command("Epsilon", 32809),
       separator(),
       command("Grid \tALT+G", 32810),
       command("Cell numbers", 32811),
       command("Vertical number of cells", 32945),
       separator(),
       command("Bed shear stress", 32812),
       command("Roughness", 32813),
       command("Depth", 32814),
       command("Bed level", 32816),
       command("Water level", 32815),
       command("Roughess/Depth", 32946),
       command("Froude number", 32952),
       command("Reynolds number", 32977),
       command("Depth-averaged velocity", 32953),
       separator(),
       submenu("Water quality", numbered(32857, 1, 10)),
       separator(),
       command("Vegetation", 32954),
       separator(),
       submenu("Residual", {command("Horiz. velocity", 32960), command("Vert. velocity", 32963),
                            command("Pressure", 32965), command("Turb. kin. en.", 32967), command("Epsilon", 32968)})}};
}

// Blocks 1 to 10 take 32889 to 32898, right after "All" at 32888. The check mark of "Connect
// points mode" is set by rewriteMenuBar from the model, not here. The commands of this menu are
// part of what keptMenuCommands returns.
Menu blocksMenu() {
  Items select{command("All", 32888), separator()};
  for (MenuItem& it : numbered(32889, 1, 10)) select.push_back(it);
  return {"&Blocks",
          true,
          {command("Add block", 32793), command("Size block", 32794), command("Resize block", 32795),
           submenu("Select block", select), command("Add block from koosurf", 33020),
           command("Delete last block", 33027), separator(), command("Size nested block", 32796),
           command("Resize nested block", 32797), command("Add nested block from koosurf", 33021),
           command("Size nested block level 2", 33058), command("Add nested block l.2 from koosurf", 33061),
           separator(), command("Connect points mode", 32798), command("Delete last connection", 32799), separator(),
           command("Rotate+ \tALT+R", 32990), command("Rotate- \tALT+T", 32991)}};
}

// Shown only in the grid editor, view mode 4, together with Generate. Its commands belong to the
// list of keptMenuCommands.
Menu defineMenu() {
  return {"&Define",
          true,
          {command("Give coordinates", 32801), separator(), command("Set Deletegeodata mode", 32906),
           command("Set Addgeodata mode", 32907), command("Add 5 geodatapoints", 33007),
           command("View geodata point info", 33008), command("Define triangle geodata remove", 33112), separator(),
           command("Set Surfacepoint", 32981), command("Delete last Surfacepoint", 32982), separator(),
           command("Set NoMovePoints mode", 32776), command("Delete NoMovePoint CTRL+DEL", 32908), separator(),
           command("Attract to cross-section I", 32885), command("Attract to long. profile J", 32886),
           command("Attract to point I", 32909), command("Attract to point J", 32933)}};
}

// Like Define, on the bar only in view mode 4 and counted by keptMenuCommands, so a new generating
// command placed here is in that list without further work.
Menu generateMenu() {
  return {"&Generate",
          true,
          {command("&Boundary", 32788), command("CircleSector", 33102), command("NoMovePLine", 33105), separator(),
           command("&Elliptic", 32789), command("Transfinite&I", 32790), command("Transfinite&J", 32791), separator(),
           command("Surface", 32983), command("Bed levels", 32944), separator(), command("&3D Grid", 32792),
           command("TriangeleRemoveGeodata", 33114)}};
}

// Group 9 can't continue the run: 1 to 8 take 32840 to 32847, and the next number, 32848, is
// "Values" of the surface source menu. It therefore has a number of its own.
Menu sideDischargeMenu() {
  Items groups = numbered(32840, 1, 8);
  groups.push_back(command("9", 32926));
  return {"Side discharge",
          true,
          {submenu("Group no.", groups), command("Values", 32837), command("Add areas", 32838),
           command("Add area series 10", 32980), command("Add area series 100", 33005),
           command("Remove last area\tF2", 32839), command("Remove all areas", 33004)}};
}

// The counts are those paintRoughness covers with a brush of size n, (2n - 1) squared: sizes 1, 2,
// 3, 4, 5 and 8 give 1, 9, 25, 49, 81 and 225. Near the edge of the grid fewer columns are
// painted.
Menu roughnessMenu() {
  return {"Roughness",
          true,
          {command("Set", 32949), command("One cell", 33065), command("9 cells", 33066), command("25 cells", 33067),
           command("49 cells", 33068), command("81 cells", 33069), command("225 cells", 33070)}};
}

}  // namespace

// The order is binding: the positions in menu_slot, used by layoutForViewMode and
// keptMenuCommands, refer to it. A menu put in or moved here without changing menu_slot would make
// those functions show, hide or read the wrong one.
MenuModel startMenuBar() {
  MenuModel bar({fileMenu(),
                 viewMenu(),
                 computeMenu(),
                 moveMenu(),
                 scaleMenu(),
                 levelMenu(),
                 sedimentMenu(),
                 variableMenu(),
                 blocksMenu(),
                 defineMenu(),
                 generateMenu(),
                 sideDischargeMenu(),
                 {"Surface source",
                  true,
                  {command("Values", 32848), command("Add areas", 32849), command("Remove last area", 32850)}},
                 {"&Print",
                  true,
                  {command("&Print...\tCtrl+P", 57607), command("Print Pre&view", 57609),
                   command("P&rint Setup...", 57606), separator(), command("Copy to clipboard", 32942)}},
                 {"&Help", true, {command("&Help Topics", 57667), command("&About nivra2w...", 57664)}},
                 roughnessMenu()});
  // The item is used without a null test, so each number in UnhandledMenuCommands has to stand in
  // one of the menus above.
  for (int id : UnhandledMenuCommands) bar.item(id)->enabled = false;
  return bar;
}

// Returns the numbers in menu order, File first and then Blocks, Define and Generate. The list is
// read from the bar itself, so it can't drift from the menus.
std::vector<int> keptMenuCommands(const MenuModel& bar) {
  std::vector<int> ids;
  for (int slot : {menu_slot::File, menu_slot::Blocks, menu_slot::Define, menu_slot::Generate})
    for (int id : commandsIn(bar.menu(slot).items))
      if (id != cmd::FileExit) ids.push_back(id);
  return ids;
}

// The working keys, apart from the labels in the menus. Several keys may lead to one command, as
// Ctrl+C and Ctrl+Ins both do to 57634. Others reach commands that have no menu item, such as Alt
// with the arrows (32955, 32956, 32957 and 32959), so a number missing from the menus is not
// necessarily unused.
AcceleratorTable windowKeys() {
  return AcceleratorTable({{"Ctrl+M", 32771},       {"Ctrl+T", 32851},     {"Ctrl+I", 32772},   {"Ctrl+J", 32833},
                           {"Ctrl+G", 32773},       {"Ctrl+R", 32948},     {"F10", 32852},      {"Alt+V", 32803},
                           {"Alt+G", 32810},        {"Alt+L", 32985},      {"Alt+N", 32984},    {"Alt+I", 32994},
                           {"Up", 32781},           {"Down", 32782},       {"Left", 32783},     {"Right", 32784},
                           {"Alt+Up", 32957},       {"Alt+Down", 32955},   {"Alt+Left", 32956}, {"Alt+Right", 32959},
                           {"Shift+Home", 32932},   {"Home", 32802},       {"PgUp", 32777},     {"PgDown", 32778},
                           {"Alt+PgUp", 32964},     {"Alt+PgDown", 32962}, {"Ctrl+Up", 32940},  {"Ctrl+Down", 32941},
                           {"Ctrl+Left", 32779},    {"Ctrl+Right", 32780}, {"F7", 32855},       {"F8", 32854},
                           {"F11", 32923},          {"F12", 32922},        {"F2", 32839},       {"F3", 33022},
                           {"F4", 33024},           {"Alt+R", 32990},      {"Alt+T", 32991},    {"Ctrl+Del", 32908},
                           {"Ctrl+Shift+X", 33098}, {"Ctrl+P", 57607},     {"Ctrl+P", 32856},   {"Ctrl+N", 57600},
                           {"Ctrl+O", 57601},       {"Ctrl+S", 57603},     {"F1", 57670},       {"Shift+F1", 57669},
                           {"F6", 57680},           {"Shift+F6", 57681},   {"Ctrl+C", 57634},   {"Ctrl+Ins", 57634},
                           {"Ctrl+X", 57635},       {"Shift+Del", 57635},  {"Ctrl+V", 57637},   {"Shift+Ins", 57637},
                           {"Alt+Backspace", 57643}});
}

namespace {

// One row of the layout table: the title per view mode, empty = hidden,
// null = unchanged.
void place(MenuModel& bar, int position, const char* title) {
  // Null has to be sorted out before the next test reads the first character.
  if (!title) return;
  if (*title)
    bar.show(position, title);
  else
    bar.hide(position);
}

// Modes 1 to 3 are the plots, 4 the grid editor, 5 the discharge editor and 9 the roughness
// editor.
void layoutForViewMode(MenuModel& bar, int mode, int noBlocks) {
  using namespace menu_slot;
  const bool plot = mode == 1 || mode == 2 || mode == 3;
  const bool grid = mode == 4, discharge = mode == 5, rough = mode == 9;
  // In any other mode only Roughness is hidden and the remaining menus stay as the mode before
  // left them: going from the grid editor to such a mode keeps Define and Generate on the bar.
  if (!plot && !grid && !discharge && !rough) {
    bar.hide(Roughness);
    return;
  }
  // Each menu is placed on every call, with an empty title where it doesn't belong, because the
  // bar remembers what the previous mode showed.
  place(bar, Compute, plot ? "Compute" : "");
  place(bar, Level, plot ? (mode == 1 ? "Level" : "Profile") : "");
  place(bar, Sediment, plot ? "Sediment variable" : "");
  place(bar, Variable, plot ? "Variable" : "");
  // The whole or-expression is the condition of the choice. A plot with one block hides the menu
  // and a plot with three shows it; the grid editor shows it even with one block, and the
  // roughness editor never does.
  place(bar, Blocks, rough || (plot && noBlocks == 1) ? "" : "Blocks");
  place(bar, Define, grid ? "Define" : "");
  place(bar, Generate, grid ? "Generate" : "");
  place(bar, SideDischarge, discharge ? "Side discharge" : "");
  place(bar, SurfaceSource, discharge ? "Surface source" : "");
  place(bar, Roughness, rough ? "Roughness" : "");
}

// The water-quality items carry the components' names; those beyond the
// components are blank and stay disabled.
void nameComponents(MenuModel& bar, const Model& m, bool controlRead) {
  for (int k = 0; k < 10; ++k) {
    MenuItem* it = bar.item(32857 + k);
    // Until the control data is read the component count is not used, and all ten items go blank.
    // A component beyond the tenth has no item.
    const bool exists = controlRead && k < m.ctl.NoComponents;
    if (exists) {
      const char* name = m.ctl.componentName(k);
      // The length is capped at 40 characters, so a name that fills its field without a closing
      // zero is still read within bounds.
      it->text.assign(name, strnlen(name, 40));
    } else {
      it->text = " ";
    }
    // Written in both directions, so an item switched off earlier comes back once its component
    // exists.
    it->enabled = exists;
  }
}

}  // namespace

// Sets everything from the present state of the model, so it can be called again after any change.
// The items are used without a null test: 32934 and 32798 must stay in the menus of startMenuBar.
void rewriteMenuBar(MenuModel& bar, const Model& m, bool controlRead) {
  bar.item(32934)->text = m.view.LineStyle < 3 ? "Black/grey lines" : "Colour lines";
  bar.item(32798)->checked = m.view.ConnectPointsMode != 0;
  const int mode = m.view.ViewMode;
  layoutForViewMode(bar, mode, m.grid.NoBlocks);
  // The component names are refreshed only in the plot modes, the ones in which layoutForViewMode
  // shows the Variable menu that holds them.
  if (mode >= 1 && mode <= 3) nameComponents(bar, m, controlRead);
}

}  // namespace nivra::gui
