// Compiled as a core source: the product's headers must be out of reach, by
// their path from the repository root too.
#include "plugin/PluginCore.h"
#include "product/PluginProcessor.h"
