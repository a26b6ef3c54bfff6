// Compiled as a DSP source: its own headers are in reach.
#include "BufferedSmoother.h"
#include "PhaserMono.h"
