#pragma once
// Sediment transport and morphology: the sediment time loop and its steps.
namespace nivra {

struct Model;

int morphology_tsc(Model& m);
int slideMovement(Model& m);
int computeGroundwater(Model& m);
int concRijn(Model& m);
int elasticStress(Model& m);
int computeSlideLocation(Model& m);
// Time step of the slide block: the first call's TimeStep, a tenth of it
// while FirstCell lies beyond block 1.
int limitTimeStepForBlock(Model& m);
int computeF94Parameters(Model& m);

}  // namespace nivra
