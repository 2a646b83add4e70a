// SPDX-License-Identifier: MIT
#include "mistaken_demo.h"

#include "demo.h"
#include "mistaken/array2d.h"

// Stores the given mistakes in mistaken::mistakes first, then runs the demo on mistaken::Array2D.
int run_mistaken_demo(Mistakes mistakes)
{
    mistaken::mistakes = mistakes;
    return run_demo(build_fill_and_read<mistaken::Array2D>);
}
