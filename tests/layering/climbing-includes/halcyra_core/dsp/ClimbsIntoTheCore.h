// Refused: the DSP layer reaches the rest of the core.
#include "../smoothing/MixFader.h"
#include "RenderBlockLimit.h"
