// Let through: relative includes that stay in the core (the DSP folder is a
// layer below the core, which may include it).
#include "../Colours.h"
#include "../../dsp/PhaserMono.h"
#include "widgets/Colours.h"
