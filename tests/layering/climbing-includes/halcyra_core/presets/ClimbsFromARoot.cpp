// Refused: from the core's include root this is the product's header.
#include "presets/../../product/PluginProcessor.h"
