/*
 * Gathers the raw addresses of the unstructured cell, surface and point arrays, with the grid
 * counts, into one flat view. No array is copied: the tables alias those in a, so a write through
 * the view changes the model, and the view must be made again if an array moves.
 */
#include "model/mesh_view.h"

#include "model/grid_topology.h"
#include "model/unstructured_arrays.h"

namespace nivra {

MeshView makeMeshView(UnstructuredArrays& a, const GridTopology& t) {
  MeshView v;
  v.NoCells = t.NoCells;
  v.NoSurfaces = t.NoSurfaces;
  v.NoPoints = t.NoPoints;
  // The order must match MeshView::Direction: slot 5 takes Ccellb, so nbr[Bottom] leads downwards.
  Array<int>* nbr[7] = {nullptr, &a.Ccells, &a.Ccelle, &a.Ccelln, &a.Ccellw, &a.Ccellb, &a.Ccellt};
  Array<int>* surf[7] = {nullptr, &a.Csurfs, &a.Csurfe, &a.Csurfn, &a.Csurfw, &a.Csurfb, &a.Csurft};
  Array<int>* corner[9] = {nullptr,    &a.Cpoint1, &a.Cpoint2, &a.Cpoint3, &a.Cpoint4,
                           &a.Cpoint5, &a.Cpoint6, &a.Cpoint7, &a.Cpoint8};
  for (int d = 1; d <= 6; ++d) {
    v.nbr[d] = nbr[d]->null() ? nullptr : nbr[d]->data();
    v.surf[d] = surf[d]->null() ? nullptr : surf[d]->data();
  }
  for (int k = 1; k <= 8; ++k) v.corner[k] = corner[k]->null() ? nullptr : corner[k]->data();
  // One limit serves all twenty cell tables, so an index that passes isCell fits whichever of them
  // is read.
  v.cellSlots = slotsOf(a.Ccells, a.Ccelle, a.Ccelln, a.Ccellw, a.Ccellb, a.Ccellt, a.Csurfs, a.Csurfe,
                        a.Csurfn, a.Csurfw, a.Csurfb, a.Csurft, a.Cpoint1, a.Cpoint2, a.Cpoint3, a.Cpoint4,
                        a.Cpoint5, a.Cpoint6, a.Cpoint7, a.Cpoint8);
  Array<int>* fpoint[5] = {nullptr, &a.Fpoint1, &a.Fpoint2, &a.Fpoint3, &a.Fpoint4};
  for (int k = 1; k <= 4; ++k) v.fpoint[k] = fpoint[k]->null() ? nullptr : fpoint[k]->data();
  v.fcell1 = a.Fcell1.null() ? nullptr : a.Fcell1.data();
  v.fcell2 = a.Fcell2.null() ? nullptr : a.Fcell2.data();
  v.ftype1 = a.Ftype1.null() ? nullptr : a.Ftype1.data();
  v.ftype2 = a.Ftype2.null() ? nullptr : a.Ftype2.data();
  v.surfaceSlots = slotsOf(a.Fcell1, a.Fcell2, a.Ftype1, a.Ftype2, a.Fpoint1, a.Fpoint2, a.Fpoint3, a.Fpoint4);
  v.px = a.Px.null() ? nullptr : a.Px.data();
  v.py = a.Py.null() ? nullptr : a.Py.data();
  v.pz = a.Pz.null() ? nullptr : a.Pz.data();
  v.pointSlots = slotsOf(a.Px, a.Py, a.Pz);
  return v;
}

}  // namespace nivra
