#pragma once
// Water-flow computation: the drivers, the steps of their iterations, the
// boundaries and the free surface. The sub-folders are layers, from the
// flow field at the bottom to the drivers on top; each has one header that
// declares what other folders may call, and a caller includes the one it
// needs. This header includes them all, for a caller that takes the whole
// subsystem (the tests).
#include "flow/field/field.h"
#include "flow/boundaries/boundaries.h"
#include "flow/free_surface/free_surface.h"
#include "flow/steps/steps.h"
#include "flow/drivers/drivers.h"
