// SPDX-License-Identifier: MIT
#ifndef GRID_LAB_MISTAKEN_DEMO_H
#define GRID_LAB_MISTAKEN_DEMO_H

#include "mistake.h"

// grid_demo's run, with the containers of src/lab/mistaken/ making the
// mistakes given. Gives the exit status, as run_demo does.
int run_mistaken_demo(Mistakes mistakes);

#endif
