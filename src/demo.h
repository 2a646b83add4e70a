#ifndef GRID_DEMO_H
#define GRID_DEMO_H

#include <cstdint>

// The grid's dimensions: rows, and Elements in each row.
extern std::int32_t MAX_X;
extern std::int32_t MAX_Y;

// Builds a MAX_X by MAX_Y grid, fills it with 1, prints cell (1, 1) and tears
// the grid down, tracing every step on standard output. Gives the exit status.
// Whether the transcript could be written is checked at the end, or at exit
// when an invalid index ends the run; a loss is said on standard error.
int run_demo();

// The same run with another grid: build builds, fills, reads and tears down
// the grid as run_demo's own does.
int run_demo(void (*build)());

#endif
