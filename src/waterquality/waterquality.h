#pragma once
// Water quality: transport and reactions of the water-quality components.
namespace nivra {

struct Model;

int solveComponents(Model& m);

}  // namespace nivra
