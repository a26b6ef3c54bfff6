// Compiled as a DSP source: the rest of the core must be out of reach, even
// a plain C++ header of its shared vocabulary.
#include "PhaserMono.h"
#include "common/RenderInfo.h"
