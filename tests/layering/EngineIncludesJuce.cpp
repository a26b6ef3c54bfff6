// Compiled as an engine source: JUCE must be out of reach.
#include "engine/quorinIf.h"
#include <juce_core/juce_core.h>
