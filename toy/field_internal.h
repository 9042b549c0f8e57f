// The wave field's step in parts, for the tests, fuzz targets and benchmarks
// that check them one by one; the toy itself steps through StepField.
#pragma once
#include <stdint.h>
#include "toy/field.h"

// The threshold of SPLIT_STEP_MASSES as StepField reads it; tests lower it.
extern int32_t splitStepMasses;
// The two parts of a step, as the rules give them, without the skipping.
void StepWaveField();
void IntegrateRow(int row);
