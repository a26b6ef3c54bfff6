// Compiled as a core source: the product's headers must be out of reach.
#include "plugin/PluginCore.h"
#include "PluginProcessor.h"
