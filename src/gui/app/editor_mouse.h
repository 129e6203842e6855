#pragma once
// The mouse editors: what a left click does in each editor state
// (EditorMode). Button-down maps the click back through the picture
// geometry the last paint left, with the pan of the editor the state
// belongs to, and picks, drags and fixes grid points, collects the corners
// of a new block, adds, inserts, removes and inspects geodata points,
// places surface points and the corners of a removal triangle, picks
// side-discharge boundary sides and surface-source cells, and paints bed
// roughness. Button-up ends a grid-point drag or joins two grid points.
//
// Tables of fixed size are checked before every write: a click that finds
// one full writes nothing more and says so once. While a computation holds
// the compute slot a click that would change what the worker reads (grid
// points, connections, geodata, discharge areas, surface sources,
// roughness) is refused in the message dialog; picking and looking stay free.
#include <functional>
#include <string>

#include "gui/platform/canvas.h"

namespace nivra {
struct Model;
}

namespace nivra::gui {

struct EditorHooks {
  std::function<void()> redraw;                      // the view repainted at once
  std::function<void(const std::string&)> message;  // the message dialog
};

class EditorMouse {
 public:
  EditorMouse(Model& m, EditorHooks hooks) : m_(m), hooks_(std::move(hooks)) {}
  // Client pixels, y from the top, in a client area of `client`.
  void buttonDown(int x, int y, Size client);
  void buttonUp(int x, int y, Size client);

 private:
  // True (and the message dialog says so) while a computation holds the slot.
  bool refusedWhileComputing();
  void pickGridPoint(int x, int y, bool addFixedPoint);
  void blockCorner();
  void removeGeodataPoint();
  void addGeodataPoint();
  void pickGeodataPoint(int state);
  void insertGeodataPoints();
  void placeSurfacePoint();
  void pickSide();
  void pickSurfaceSourceCell();
  void paintRoughness(int x, int y);
  void join(int x, int y, Size client);
  void drag(int x, int y);
  void redraw() const;
  void message(const std::string& text) const;

  Model& m_;
  EditorHooks hooks_;
};

// The grid point (i, j), i outer and j inner, first hit within 5 pixels of
// the mouse point (x, y from the top) on the grid editor's picture; false
// when there is none.
bool findGridPoint(const Model& m, int x, int y, int& iHit, int& jHit);

}  // namespace nivra::gui
