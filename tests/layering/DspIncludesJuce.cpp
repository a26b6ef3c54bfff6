// Compiled as a DSP source: JUCE must be out of reach.
#include "PhaserMono.h"
#include <juce_core/juce_core.h>
